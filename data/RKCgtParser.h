#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/RKCgtTable.h"

class RKLexStream;
class RKStream;

// A node of a syntax tree: a terminal as read (no children), or a reduction
// by a rule with its children in order. Trees of any depth are freed without
// recursion.
class RKSyntaxNode {
 public:
  RKSyntaxNode() = default;
  RKSyntaxNode(const RKSyntaxNode&) = delete;
  RKSyntaxNode& operator=(const RKSyntaxNode&) = delete;
  ~RKSyntaxNode();

  uint32_t GetChildCount() const { return static_cast<uint32_t>(children.size()); }
  RKSyntaxNode* GetChild(uint32_t index) const { return index < children.size() ? children[index] : nullptr; }

  uint16_t id = 0;  // the terminal's symbol, or the rule reduced by
  uint32_t line = 0;
  std::string name;
  std::string text;
  std::vector<RKSyntaxNode*> children;  // owned
};

struct RKCgtToken {
  uint16_t symbol = 0;
  std::string name;
  uint16_t kind = 0;
  std::string text;
  uint16_t state = 0;  // the LALR state it was pushed in
  std::unique_ptr<RKSyntaxNode> node;
  uint32_t line = 0;
};

// One parse of a byte stream with the tables' DFA and LALR(1) states. Every
// byte is one character.
class RKCgtParser {
 public:
  enum Result { PARSE_ERROR = 0, SHIFTED = 1, REDUCED = 2, PUSHED = 3, ACCEPTED = 4 };
  // Tokens on the stack at most: a deeper parse stops.
  static constexpr size_t MAX_STACK = 1u << 20;

  void Init(const RKCgtTable* tables) { tables_ = tables; }
  // The syntax tree, or null on a lexical or syntax error. Faults of the
  // input or the tables that stop the parse are described in Fault().
  std::unique_ptr<RKSyntaxNode> Parse(RKStream& stream);
  const std::string& Fault() const { return fault_; }

  void ReadToken(RKCgtToken& token, RKLexStream& stream);
  Result ParseToken(RKCgtToken& token);

 private:
  const RKLalrAction* FindAction(uint16_t state, uint16_t symbol) const;
  Result Reduce(RKCgtToken& lookahead, uint16_t ruleIndex);
  void Push(RKCgtToken&& token, uint16_t target);

  const RKCgtTable* tables_ = nullptr;
  uint16_t state_ = 0;
  std::vector<RKCgtToken> stack_;
  std::string fault_;
};
