/*
 * Reads input with a table-driven DFA lexer and an LALR(1) parser, building a syntax tree. Parse
 * seeds stack_ with a start-symbol token, then loops. ReadToken takes the longest accepted match
 * from the DFA. Whitespace and comments are skipped, and every other token goes to ParseToken.
 * ParseToken shifts, pushes a go-to, accepts, or calls Reduce. Reduce pops the rule's tokens,
 * adopts their nodes as children of a new node and pushes the rule's head. Nodes stay owned by the
 * tokens on stack_ until acceptance hands over the top one. Init must supply the tables before
 * Parse.
 */
#include "data/RKCgtParser.h"

#include <cstdio>
#include <cstring>

#include "util/RKLexStream.h"

RKSyntaxNode::~RKSyntaxNode() {
  // Children are taken over and freed from a list, never by recursion.
  std::vector<RKSyntaxNode*> pending;
  pending.swap(children);
  while (!pending.empty()) {
    RKSyntaxNode* node = pending.back();
    pending.pop_back();
    // Null children are skipped.
    if (!node) continue;
    pending.insert(pending.end(), node->children.begin(), node->children.end());
    // Cleared before the delete, so the node's own destructor finds no children and does not
    // recurse.
    node->children.clear();
    delete node;
  }
}

void RKCgtParser::ReadToken(RKCgtToken& token, RKLexStream& stream) {
  token.node.reset();
  token.state = 0;
  if (stream.IsAtEnd()) {
    token.symbol = 0;
    token.kind = RK_CGT_END_OF_INPUT;
    token.name.clear();
    token.text = "EOF";
    token.line = stream.GetLine();
    return;
  }
  const RKDfaState* state = &tables_->dfaStates[tables_->initialDfaState];
  const RKDfaState* accepted = nullptr;
  uint32_t start = stream.GetCursor();
  uint32_t acceptedLength = 0;
  // Keeps the last accepting state and its length, so the longest match wins. If one state accepts
  // "<" after 1 byte and a later state accepts "<=" after 2, the token is "<=" with length 2.
  for (;;) {
    if (state->accepting) {
      accepted = state;
      acceptedLength = stream.GetCursor() - start;
    }
    // The walk ends with the input: past its end no byte can match.
    uint8_t byte = 0;
    if (stream.ReadBytes(&byte, 1) != 1) break;
    const RKDfaStateEdge* taken = nullptr;
    for (const RKDfaStateEdge& edge : state->edges) {
      const std::string& set = tables_->charSets[edge.charSet].characters;
      // The first edge whose character set holds the byte is taken.
      if (std::memchr(set.data(), byte, set.size())) {
        taken = &edge;
        break;
      }
    }
    if (!taken) break;
    state = &tables_->dfaStates[taken->target];
  }
  // An error token still carries 1 byte, so the next read moves on.
  uint32_t length = 1;
  // A token of no bytes would be read again without end: a lexical error.
  if (accepted && acceptedLength > 0) {
    const RKCgtSymbol& symbol = tables_->symbols[accepted->acceptedSymbol];
    token.symbol = accepted->acceptedSymbol;
    token.name = symbol.name;
    token.kind = symbol.kind;
    length = acceptedLength;
  } else {
    token.symbol = 0;
    token.name.clear();
    token.kind = RK_CGT_ERROR;
  }
  // Rewinding and rereading exactly length bytes gives back the bytes the walk read past the
  // match.
  stream.SetCursor(start);
  token.line = stream.GetLine();
  std::string bytes(length, '\0');
  length = stream.ReadBytes(bytes.data(), length);
  // The text stops at its first zero byte.
  token.text.assign(bytes.data(), strnlen(bytes.data(), length));
}

const RKLalrAction* RKCgtParser::FindAction(uint16_t state, uint16_t symbol) const {
  for (const RKLalrAction& action : tables_->lalrStates[state].actions) {
    // Only actions of a kind from RK_CGT_SHIFT to RK_CGT_ACCEPT match. The first match wins.
    if (action.symbol == symbol && action.action >= RK_CGT_SHIFT && action.action <= RK_CGT_ACCEPT) return &action;
  }
  return nullptr;
}

void RKCgtParser::Push(RKCgtToken&& token, uint16_t target) {
  // The state before the push is kept, so Reduce can return to it.
  token.state = state_;
  stack_.push_back(std::move(token));
  state_ = target;
}

RKCgtParser::Result RKCgtParser::ParseToken(RKCgtToken& token) {
  const RKLalrAction* action = FindAction(state_, token.symbol);
  if (!action) return PARSE_ERROR;
  // Checked before any action, accept included.
  if (stack_.size() >= MAX_STACK) {
    fault_ = "the parse stack is full";
    return PARSE_ERROR;
  }
  switch (action->action) {
    case RK_CGT_SHIFT:
      // Only terminals get a node here; heads pushed by Reduce already carry theirs.
      if (token.kind == RK_CGT_TERMINAL) {
        token.node = std::make_unique<RKSyntaxNode>();
        token.node->id = token.symbol;
        token.node->line = token.line;
        token.node->name = token.name;
        token.node->text = token.text;
      }
      Push(std::move(token), action->target);
      return SHIFTED;
    case RK_CGT_GOTO:
      Push(std::move(token), action->target);
      return PUSHED;
    case RK_CGT_ACCEPT:
      return ACCEPTED;
    default:
      return Reduce(token, action->target);
  }
}

RKCgtParser::Result RKCgtParser::Reduce(RKCgtToken& lookahead, uint16_t ruleIndex) {
  const RKCgtRule& rule = tables_->rules[ruleIndex];
  const RKCgtSymbol& head = tables_->symbols[rule.head];
  RKCgtToken reduced;
  reduced.symbol = rule.head;
  reduced.name = head.name;
  reduced.kind = head.kind;
  auto node = std::make_unique<RKSyntaxNode>();
  node->id = ruleIndex;
  node->name = head.name;
  uint16_t resume = state_;
  size_t count = rule.symbols.size();
  // Rule 7 with 3 symbols against a stack of 2 stops here.
  if (count > stack_.size()) {
    fault_ = "rule " + std::to_string(ruleIndex) + " is longer than the parse stack";
    return PARSE_ERROR;
  }
  if (count > 0) {
    size_t first = stack_.size() - count;
    // With 5 tokens and 3 symbols, first is 2: tokens 2 to 4 are popped, and state_ returns to the
    // state in which token 2 was pushed.
    resume = stack_[first].state;
    node->line = stack_[first].line;
    for (size_t i = first; i < stack_.size(); ++i) {
      // Tokens without a node, such as the initial one, add no child.
      if (stack_[i].node) node->children.push_back(stack_[i].node.release());
    }
    // The first child's line takes precedence over that of the first popped token.
    if (!node->children.empty()) node->line = node->children.front()->line;
    stack_.resize(first);
  } else {
    // An empty rule: a placeholder child carries the lookahead's place.
    auto placeholder = std::make_unique<RKSyntaxNode>();
    placeholder->line = lookahead.line;
    placeholder->name = lookahead.name;
    placeholder->text = lookahead.text;
    node->line = lookahead.line;
    node->children.push_back(placeholder.release());
  }
  reduced.line = node->line;
  reduced.node = std::move(node);
  state_ = resume;
  // The head goes on through its go-to action; a table with anything else
  // there does not describe a parser.
  const RKLalrAction* go = FindAction(state_, reduced.symbol);
  if (!go || go->action != RK_CGT_GOTO) {
    fault_ = "no go-to action after a reduction by rule " + std::to_string(ruleIndex);
    return PARSE_ERROR;
  }
  Push(std::move(reduced), go->target);
  return REDUCED;
}

std::unique_ptr<RKSyntaxNode> RKCgtParser::Parse(RKStream& source) {
  fault_.clear();
  stack_.clear();
  // Returns null with an empty fault when the tables are missing or hold no states or symbols.
  if (!tables_ || tables_->dfaStates.empty() || tables_->lalrStates.empty() || tables_->symbols.empty()) {
    return nullptr;
  }
  RKLexStream stream;
  stream.SetSource(&source);
  const RKCgtSymbol& start = tables_->symbols[tables_->startSymbol];
  RKCgtToken initial;
  initial.symbol = tables_->startSymbol;
  initial.name = start.name;
  initial.kind = start.kind;
  state_ = tables_->initialLalrState;
  initial.state = state_;
  stack_.push_back(std::move(initial));

  // Reductions between two shifts are bounded in a sound table: at each
  // level of the stack there is no chain of more reductions than rules.
  // Past the bound the table loops.
  const uint64_t reductionsPerLevel = 1 + uint64_t{tables_->rules.size()};
  uint64_t reductions = 0;
  // With 10 rules, reductionsPerLevel is 11 and the first bound is 27. After a shift that leaves 4
  // tokens on the stack, the bound becomes 16 + 11 × 5 = 71.
  uint64_t reductionBound = 16 + reductionsPerLevel;
  RKCgtToken token;
  ReadToken(token, stream);
  uint32_t commentDepth = 0;
  for (;;) {
    // Inside a comment every token is dropped until an end token.
    if (commentDepth > 0) {
      if (token.kind == RK_CGT_END_OF_INPUT) {
        fault_ = "the input ends inside a block comment";
        break;
      }
      // Block comments do not nest: the first end closes them all.
      if (token.kind == RK_CGT_COMMENT_START) ++commentDepth;
      if (token.kind == RK_CGT_COMMENT_END) commentDepth = 0;
      ReadToken(token, stream);
      continue;
    }
    if (token.kind == RK_CGT_WHITESPACE) {
      ReadToken(token, stream);
      continue;
    }
    if (token.kind == RK_CGT_COMMENT_START) {
      commentDepth = 1;
      ReadToken(token, stream);
      continue;
    }
    if (token.kind == RK_CGT_LINE_COMMENT) {
      // A line comment consumes the raw bytes up to and including the next newline, outside the
      // lexer.
      uint8_t byte = 0;
      while (stream.ReadBytes(&byte, 1) == 1 && byte != '\n') {
      }
      ReadToken(token, stream);
      continue;
    }
    // A lexical error stops the parse and leaves fault_ empty.
    if (token.kind == RK_CGT_ERROR) break;
    if (token.kind > RK_CGT_ERROR || token.kind == RK_CGT_COMMENT_END) {
      fault_ = token.kind == RK_CGT_COMMENT_END ? "a block-comment end outside a comment"
                                                : "a token of unknown kind " + std::to_string(token.kind);
      fault_ += " at line " + std::to_string(token.line);
      break;
    }
    Result result = ParseToken(token);
    if (result == PARSE_ERROR) break;
    if (result == ACCEPTED) {
      // The accepted tree is the node of the token on top of the stack.
      std::unique_ptr<RKSyntaxNode> tree = std::move(stack_.back().node);
      stack_.clear();
      return tree;
    }
    if (result == REDUCED) {
      if (++reductions > reductionBound) {
        fault_ = "the table's reductions do not end";
        break;
      }
      continue;  // the same token again
    }
    // A shift or push starts a fresh count, with a bound scaled to the new stack height.
    reductions = 0;
    reductionBound = 16 + reductionsPerLevel * (stack_.size() + 1);
    ReadToken(token, stream);
  }
  // Clearing the stack frees any partial tree.
  stack_.clear();  // the nodes built so far go with their tokens
  return nullptr;
}
