/*
 * Loads parser tables from a binary file of records: symbols, character sets, rules, DFA states
 * and LALR states. Load with a path reads the whole file into memory and hands a byte stream to
 * Load with a stream. That overload reads a header string, then records, each made of a kind byte,
 * an entry count and an id entry, into a copy of the table. The copy replaces *this only when
 * neither the records nor FindFault report a problem. A 'T' record must size the arrays before any
 * indexed record. Strings are zero-ended runs of 16-bit units, of which only the low byte is kept.
 */
#include "data/RKCgtTable.h"

#include <algorithm>
#include <cstring>

#include "util/RKByteStream.h"
#include "util/RKFileStream.h"

namespace {

// Size of the buffer ReadString fills before appending to the text.
constexpr uint32_t kStringChunk = 1024;
// The fewest bytes of an indexed record: kind, count, id and index entries.
constexpr uint64_t kMinRecordBytes = 8;

// The entries of one record, each after its type byte; a value the file
// does not hold reads as 0.
class RecordReader {
 public:
  // Each entry starts with a type byte, which the readers below skip without checking it.
  explicit RecordReader(RKStream& stream) : stream_(stream) {}

  uint8_t Byte() { return stream_.ReadValue<uint8_t>(0); }
  // Skips the type byte and returns the value byte.
  uint8_t ByteEntry() {
    Byte();
    return Byte();
  }
  bool BoolEntry() { return ByteEntry() != 0; }
  // A type byte followed by a 16-bit value.
  uint16_t IntEntry() {
    Byte();
    return stream_.ReadValue<uint16_t>(0);
  }
  // An empty entry is its type byte alone.
  void EmptyEntry() { Byte(); }
  std::string StringEntry() { return RKCgtTable::ReadStringEntry(stream_); }

 private:
  RKStream& stream_;
};

// indexFault("rule", 7, 5) gives "rule 7 is past the 5 of its table".
std::string indexFault(const char* what, uint32_t index, size_t count) {
  return std::string(what) + " " + std::to_string(index) + " is past the " + std::to_string(count) + " of its table";
}

}  // namespace

std::string RKCgtTable::ReadString(RKStream& stream) {
  std::string text;
  char chunk[kStringChunk];
  uint32_t used = 0;
  // Each chunk is kept up to its first zero byte: a unit whose low byte is
  // 0 ends the text of its chunk.
  auto flush = [&] {
    text.append(chunk, strnlen(chunk, used));
    used = 0;
  };
  for (;;) {
    uint16_t unit = 0;
    // The text ends at a zero unit or when a read fails.
    if (!stream.Read(unit) || unit == 0) break;
    // Only the low byte of each unit is kept.
    chunk[used++] = static_cast<char>(unit & 0xFF);
    if (used == kStringChunk) flush();
  }
  flush();
  return text;
}

std::string RKCgtTable::ReadStringEntry(RKStream& stream) {
  // Skips the entry's type byte before the string.
  stream.ReadValue<uint8_t>(0);
  return ReadString(stream);
}

bool RKCgtTable::Load(const char* path, std::string* fault) {
  RKFileStream file;
  // A missing path or a file that cannot be opened counts as success: the header is cleared and
  // every other table is kept.
  if (!path || !file.OpenRead(path)) {
    header.clear();
    return true;
  }
  // The whole file at once: the records are read a few bytes at a time.
  std::string bytes(file.GetLength(), '\0');
  // Only the bytes actually read are put in the stream.
  uint32_t length = file.ReadBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  RKByteStream stream;
  stream.SetBuffer(bytes.data(), length, length);
  return Load(stream, fault);
}

bool RKCgtTable::Load(RKStream& stream, std::string* fault) {
  // Read into a copy, so a file that does not fit changes nothing.
  RKCgtTable next = *this;
  next.header = ReadString(stream);
  // Taken after the header is read. Records are read until the cursor reaches it.
  uint32_t length = stream.GetLength();
  RecordReader reader(stream);
  bool sized = false;
  std::string problem;
  // Records a problem when an indexed record comes before sizing or its index is out of range; a
  // failed check skips the rest of that record.
  auto fits = [&](const char* what, uint32_t index, size_t count) {
    if (!sized) {
      problem = std::string("a ") + what + " record comes before the table counts";
    } else if (index >= count) {
      problem = indexFault(what, index, count);
    }
    return problem.empty();
  };
  // Reading stops at the first problem.
  while (problem.empty() && stream.GetCursor() < length) {
    reader.Byte();  // record kind
    // The count includes the id entry. A 'D' record with 11 entries has 5 fixed entries and (11 -
    // 5) / 3 = 2 edges.
    uint16_t entries = stream.ReadValue<uint16_t>(0);
    uint8_t id = reader.ByteEntry();
    switch (id) {
      case 'P':
        next.name = reader.StringEntry();
        next.version = reader.StringEntry();
        next.author = reader.StringEntry();
        next.about = reader.StringEntry();
        next.caseSensitive = reader.BoolEntry();
        next.startSymbol = reader.IntEntry();
        break;
      case 'T': {
        // Each sizing empties five arrays of up to 65535 records: once is
        // what a table file has.
        if (sized) {
          problem = "the table counts come twice";
          break;
        }
        uint32_t counts[5];
        uint64_t total = 0;
        // Sums all five counts, so total is the number of records the arrays will hold.
        for (uint32_t& count : counts) total += count = reader.IntEntry();
        // Every record of the arrays takes more bytes than this: a few bytes
        // of a damaged file must not size the tables at megabytes.
        if (total * kMinRecordBytes > length - std::min(length, stream.GetCursor())) {
          problem = "the table counts are larger than the file";
          break;
        }
        next.symbols.assign(counts[0], RKCgtSymbol());
        next.charSets.assign(counts[1], RKCgtCharSet());
        next.rules.assign(counts[2], RKCgtRule());
        next.dfaStates.assign(counts[3], RKDfaState());
        next.lalrStates.assign(counts[4], RKLalrState());
        sized = true;
        break;
      }
      case 'I':
        next.initialDfaState = reader.IntEntry();
        next.initialLalrState = reader.IntEntry();
        break;
      case 'S': {
        uint16_t index = reader.IntEntry();
        if (!fits("symbol", index, next.symbols.size())) break;
        RKCgtSymbol& symbol = next.symbols[index];
        symbol.index = index;
        symbol.name = reader.StringEntry();
        symbol.kind = reader.IntEntry();
        break;
      }
      case 'C': {
        uint16_t index = reader.IntEntry();
        if (!fits("character set", index, next.charSets.size())) break;
        next.charSets[index].characters = reader.StringEntry();
        break;
      }
      case 'R': {
        uint16_t index = reader.IntEntry();
        if (!fits("rule", index, next.rules.size())) break;
        if (entries < 4) {
          problem = "rule " + std::to_string(index) + " has too few entries";
          break;
        }
        RKCgtRule& rule = next.rules[index];
        rule.head = reader.IntEntry();
        reader.EmptyEntry();
        // Four entries (id, index, head and an empty one) come before the rule's symbols.
        rule.symbols.resize(entries - 4);
        for (uint16_t& symbol : rule.symbols) symbol = reader.IntEntry();
        break;
      }
      case 'D': {
        uint16_t index = reader.IntEntry();
        if (!fits("DFA state", index, next.dfaStates.size())) break;
        if (entries < 5) {
          problem = "DFA state " + std::to_string(index) + " has too few entries";
          break;
        }
        RKDfaState& state = next.dfaStates[index];
        state.index = index;
        state.accepting = reader.BoolEntry();
        state.acceptedSymbol = reader.IntEntry();
        reader.EmptyEntry();
        state.edges.resize((entries - 5) / 3);
        for (RKDfaStateEdge& edge : state.edges) {
          edge.charSet = reader.IntEntry();
          edge.target = reader.IntEntry();
          reader.EmptyEntry();
        }
        break;
      }
      case 'L': {
        uint16_t index = reader.IntEntry();
        if (!fits("LALR state", index, next.lalrStates.size())) break;
        if (entries < 3) {
          problem = "LALR state " + std::to_string(index) + " has too few entries";
          break;
        }
        RKLalrState& state = next.lalrStates[index];
        state.index = index;
        reader.EmptyEntry();
        // Three fixed entries, then 4 per action: symbol, action, target and an empty one.
        state.actions.resize((entries - 3) / 4);
        for (RKLalrAction& action : state.actions) {
          action.symbol = reader.IntEntry();
          action.action = reader.IntEntry();
          action.target = reader.IntEntry();
          reader.EmptyEntry();
        }
        break;
      }
      default:
        break;  // reading goes on right after the id
    }
  }
  // Cross-references are checked only after every record is read, since records may refer to later
  // ones.
  if (problem.empty()) problem = next.FindFault();
  if (!problem.empty()) {
    if (fault) *fault = problem;
    return false;
  }
  *this = std::move(next);
  return true;
}

std::string RKCgtTable::FindFault() const {
  size_t symbolCount = symbols.size();
  // A start symbol is needed only when there are LALR states to parse with.
  if (!lalrStates.empty() && startSymbol >= symbolCount) return indexFault("start symbol", startSymbol, symbolCount);
  if (!dfaStates.empty() && initialDfaState >= dfaStates.size()) {
    return indexFault("initial DFA state", initialDfaState, dfaStates.size());
  }
  if (!lalrStates.empty() && initialLalrState >= lalrStates.size()) {
    return indexFault("initial LALR state", initialLalrState, lalrStates.size());
  }
  for (const RKCgtRule& rule : rules) {
    if (rule.head >= symbolCount) return indexFault("rule head", rule.head, symbolCount);
    for (uint16_t symbol : rule.symbols) {
      if (symbol >= symbolCount) return indexFault("rule symbol", symbol, symbolCount);
    }
  }
  for (const RKDfaState& state : dfaStates) {
    if (state.accepting && state.acceptedSymbol >= symbolCount) {
      return indexFault("accepted symbol", state.acceptedSymbol, symbolCount);
    }
    for (const RKDfaStateEdge& edge : state.edges) {
      if (edge.charSet >= charSets.size()) return indexFault("character set", edge.charSet, charSets.size());
      if (edge.target >= dfaStates.size()) return indexFault("DFA target", edge.target, dfaStates.size());
    }
  }
  for (const RKLalrState& state : lalrStates) {
    for (const RKLalrAction& action : state.actions) {
      if (action.action < RK_CGT_SHIFT || action.action > RK_CGT_ACCEPT) continue;  // never taken
      if (action.symbol >= symbolCount) return indexFault("action symbol", action.symbol, symbolCount);
      // A reduce targets a rule, while a shift or go-to targets an LALR state. An accept's target
      // is not checked.
      if (action.action == RK_CGT_REDUCE && action.target >= rules.size()) {
        return indexFault("reduced rule", action.target, rules.size());
      }
      if ((action.action == RK_CGT_SHIFT || action.action == RK_CGT_GOTO) && action.target >= lalrStates.size()) {
        return indexFault("LALR target", action.target, lalrStates.size());
      }
    }
  }
  return "";
}

// Linear search with an exact name comparison. Returns the first terminal with that name, or null.
const RKCgtSymbol* RKCgtTable::FindTerminal(const std::string& terminalName) const {
  for (const RKCgtSymbol& symbol : symbols) {
    if (symbol.kind == RK_CGT_TERMINAL && symbol.name == terminalName) return &symbol;
  }
  return nullptr;
}
