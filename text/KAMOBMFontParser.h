#pragma once

#include <string>
#include <utility>
#include <vector>

// Splits a BMFont text description into lines of a tag and key=value pairs.
// Tokens are runs of letters and digits; whatever else stands between them
// is skipped. A value is quoted (to the next quote not preceded by a
// backslash, a line feed or the end; three quotes read as one quote) or runs
// to the next white space. A token whose value (or, without a value, whose
// next character) is followed by CR, LF or the end closes its line.
class KAMOBMFontParser {
 public:
  struct Line {
    std::string tag;
    std::vector<std::pair<std::string, std::string>> pairs;
    int number = 0;  // 1-based line of the tag

    // The value of the key, or null; keys compare without case unless exact.
    const std::string* Find(const char* key, bool exactCase = false) const;
    // atoi and atof of a value, 0 when it is missing; integers saturate.
    int GetInt(const char* key, bool exactCase = false) const;
    double GetReal(const char* key) const;
  };

  explicit KAMOBMFontParser(const std::string& text) : text_(text) {}

  // The next line; false at the end of the text. Every token after a tag up
  // to the end of its line belongs to the line.
  bool Next(Line& line);

 private:
  struct Token {
    std::string key;
    std::string value;
    bool hasValue = false;
    bool endsLine = false;
  };
  bool NextToken(Token& token);
  char At(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
  void Advance() {
    if (At(pos_) == '\n') ++lineNumber_;
    ++pos_;
  }

  const std::string& text_;
  size_t pos_ = 0;
  int lineNumber_ = 1;
};
