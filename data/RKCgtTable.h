#pragma once

#include <cstdint>
#include <string>
#include <vector>

class RKStream;

// The tables of a grammar compiled to a grammar table file (version 1):
// symbols, character sets, rules, the lexer's DFA and the parser's LALR(1)
// states. Strings hold the low byte of each UTF-16 unit of the file.

// Symbol kinds.
enum RKCgtSymbolKind : uint16_t {
  RK_CGT_NONTERMINAL = 0,
  RK_CGT_TERMINAL = 1,
  RK_CGT_WHITESPACE = 2,
  RK_CGT_END_OF_INPUT = 3,
  RK_CGT_COMMENT_START = 4,
  RK_CGT_COMMENT_END = 5,
  RK_CGT_LINE_COMMENT = 6,
  RK_CGT_ERROR = 7,
};

// LALR actions.
enum RKCgtActionKind : uint16_t { RK_CGT_SHIFT = 1, RK_CGT_REDUCE = 2, RK_CGT_GOTO = 3, RK_CGT_ACCEPT = 4 };

struct RKCgtSymbol {
  uint16_t index = 0;
  std::string name;
  uint16_t kind = 0;
};

// A byte belongs to the set when it occurs in the string.
struct RKCgtCharSet {
  std::string characters;
};

struct RKCgtRule {
  uint16_t head = 0;
  std::vector<uint16_t> symbols;
};

struct RKDfaStateEdge {
  uint16_t charSet = 0;
  uint16_t target = 0;
};

struct RKDfaState {
  uint16_t index = 0;
  bool accepting = false;
  uint16_t acceptedSymbol = 0;
  std::vector<RKDfaStateEdge> edges;
};

struct RKLalrAction {
  uint16_t symbol = 0;
  uint16_t action = 0;
  uint16_t target = 0;
};

struct RKLalrState {
  uint16_t index = 0;
  std::vector<RKLalrAction> actions;
};

class RKCgtTable {
 public:
  std::string header;
  std::string name, version, author, about;
  bool caseSensitive = false;
  uint16_t startSymbol = 0;
  uint16_t initialDfaState = 0;
  uint16_t initialLalrState = 0;
  std::vector<RKCgtSymbol> symbols;
  std::vector<RKCgtCharSet> charSets;
  std::vector<RKCgtRule> rules;
  std::vector<RKDfaState> dfaStates;
  std::vector<RKLalrState> lalrStates;

  // Reads the file through the virtual file layer. A file that cannot be
  // opened only empties the header text. The tables are not cleared first:
  // a file replaces the arrays its 'T' record sizes and the records it
  // names. A file whose records or indices do not fit its tables changes
  // nothing and gives false with the fault.
  bool Load(const char* path, std::string* fault = nullptr);
  bool Load(RKStream& stream, std::string* fault = nullptr);

  // The first terminal of that name; null when there is none.
  const RKCgtSymbol* FindTerminal(const std::string& terminalName) const;
  // Why the tables cannot drive a parse (an index out of range), or "".
  std::string FindFault() const;

  // A zero-terminated UTF-16 string, each unit reduced to its low byte.
  static std::string ReadString(RKStream& stream);
  // The same after the entry's type byte.
  static std::string ReadStringEntry(RKStream& stream);
};
