/*
 * Splits BMFont description text into Line records. Next reads one token as the tag. For the seven
 * description tags it keeps taking key=value tokens from NextToken until one reports the end of
 * its line. NextToken skips every non-alphanumeric run through Advance, which is the only place
 * the line counter moves; keys, values and closing quotes never step past a line feed, so each
 * '\n' is counted once and Line::number is the line the tag sits on. The parser holds a reference
 * to the text, so the text must outlive it. Line's lookups walk the pairs in order, so with a
 * duplicate key the first one wins.
 */
#include "text/KAMOBMFontParser.h"

#include <strings.h>

#include <cctype>
#include <climits>
#include <cstdlib>

namespace {

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool isLineEnd(char c) { return c == '\r' || c == '\n' || c == '\0'; }
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

const std::string* KAMOBMFontParser::Line::Find(const char* key, bool exactCase) const {
  for (const auto& pair : pairs) {
    if (exactCase ? pair.first == key : strcasecmp(pair.first.c_str(), key) == 0) return &pair.second;
  }
  return nullptr;
}

// strtol gives 0 for a value that is not a number. The clamp matters where long is wider than int:
// "5000000000" gives INT_MAX there.
int KAMOBMFontParser::Line::GetInt(const char* key, bool exactCase) const {
  const std::string* value = Find(key, exactCase);
  if (!value) return 0;
  long number = std::strtol(value->c_str(), nullptr, 10);
  if (number > INT_MAX) return INT_MAX;
  if (number < INT_MIN) return INT_MIN;
  return static_cast<int>(number);
}

// Keys are always compared without case here, because Find is called with its default.
double KAMOBMFontParser::Line::GetReal(const char* key) const {
  const std::string* value = Find(key);
  return value ? std::atof(value->c_str()) : 0.0;
}

bool KAMOBMFontParser::NextToken(Token& token) {
  // The token is cleared first so hasValue and endsLine from the previous call do not carry over.
  token = Token();
  while (pos_ < text_.size() && !isWordChar(At(pos_))) Advance();
  // Past the end At returns '\0', which isLineEnd also treats as the end of a line.
  if (pos_ >= text_.size()) return false;
  const size_t start = pos_;
  while (isWordChar(At(pos_))) ++pos_;
  token.key.assign(text_, start, pos_ - start);
  if (At(pos_) != '=') {
    token.endsLine = isLineEnd(At(pos_));
    return true;
  }
  ++pos_;
  token.hasValue = true;
  if (At(pos_) == '"') {
    // Three quotes in a row give a value of one quote, and all three are consumed.
    if (At(pos_ + 1) == '"' && At(pos_ + 2) == '"') {
      token.value = "\"";
      pos_ += 3;
    } else {
      const size_t valueStart = ++pos_;
      while (pos_ < text_.size() && At(pos_) != '\n' && !(At(pos_) == '"' && At(pos_ - 1) != '\\')) ++pos_;
      token.value.assign(text_, valueStart, pos_ - valueStart);
      if (At(pos_) == '"') ++pos_;
    }
  } else {
    const size_t valueStart = pos_;
    while (pos_ < text_.size() && !isSpace(At(pos_))) ++pos_;
    token.value.assign(text_, valueStart, pos_ - valueStart);
  }
  token.endsLine = isLineEnd(At(pos_));
  return true;
}

bool KAMOBMFontParser::Next(Line& line) {
  Token token;
  // At the end of the text, line is left exactly as the caller passed it.
  if (!NextToken(token)) return false;
  line = Line();
  line.number = lineNumber_;
  line.tag = token.key;
  // Only the description's own tags take the rest of their line; after any
  // other token the next one is read as a tag again.
  static const char* const kTags[] = {"info", "common", "page", "char", "kerning", "chars", "kernings"};
  bool known = false;
  // Tags are compared with exact case, so "Char" or "INFO" is not one of the known tags.
  for (const char* tag : kTags) known = known || line.tag == tag;
  // A tag token's own value, as in "char=5", is dropped; only the key becomes the tag.
  bool ended = token.endsLine || !known;
  while (!ended && NextToken(token)) {
    line.pairs.emplace_back(token.key, token.value);
    ended = token.endsLine;
  }
  return true;
}
