// Formatted input over files of the virtual file layer, archive entries
// included. Each conversion collects its characters from the file into a
// token by rules of its own, gives back what it read too far, and lets the C
// library's sscanf convert the token with that conversion's own piece of the
// format.
#include <cstdio>
#include <cstring>
#include <string>

#include "util/RKVfs.h"

namespace {

enum class RKScanfKind { LITERAL, CHAR, DECIMAL, FLOAT, HEX, STRING };

struct RKScanfItem {
  bool suppress = false;
  int32_t width = -1;  // -1: no width given
  RKScanfKind type = RKScanfKind::LITERAL;
  uint32_t pieceLength = 0;
  const char* conversion = nullptr;  // the piece's '%'
  const char* literal = nullptr;     // the first character of literal text
};

constexpr int32_t kMaxWidth = 1 << 20;

bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isHexDigit(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isSign(int c) { return c == '+' || c == '-'; }

bool kindOf(char letter, RKScanfKind& kind) {
  switch (letter) {
    case 'c':
      kind = RKScanfKind::CHAR;
      return true;
    case 'd':
    case 'o':
    case 'u':
      kind = RKScanfKind::DECIMAL;
      return true;
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G':
      kind = RKScanfKind::FLOAT;
      return true;
    case 'x':
    case 'X':
      kind = RKScanfKind::HEX;
      return true;
    case 's':
      kind = RKScanfKind::STRING;
      return true;
    default:
      return false;
  }
}

// The next piece of the format; false at its end or at a '%' that starts no
// known conversion.
bool rk_scanf_next_item(const char* format, RKScanfItem& item) {
  item = RKScanfItem{};
  if (!*format) return false;
  if (*format != '%') {
    item.literal = format;
    item.pieceLength = static_cast<uint32_t>(std::strcspn(format, "%"));
    return true;
  }
  const char* p = format + 1;
  if (*p == '*') {
    item.suppress = true;
    ++p;
  }
  if (isDigit(*p)) {
    item.width = 0;
    for (; isDigit(*p); ++p) {
      if (item.width < kMaxWidth) item.width = item.width * 10 + (*p - '0');
    }
  }
  if (*p == 'l') ++p;
  if (!kindOf(*p, item.type)) return false;
  item.pieceLength = static_cast<uint32_t>(p + 1 - format);
  if (item.type != RKScanfKind::STRING) item.conversion = format;
  return true;
}

// The characters of one conversion, read from the file.
class RKScanfToken {
 public:
  RKScanfToken(RKVfsFile* file, std::string& text) : file_(file), text_(text) { text_.clear(); }

  // Reads one character and appends it; the end of the file appends a zero.
  int rk_scanf_take_char() {
    int c = rk_fgetc(file_);
    hitEnd_ = c == -1;
    text_.push_back(hitEnd_ ? '\0' : static_cast<char>(c));
    return c;
  }

  // Cuts the last k characters and gives them back to the file; a zero that
  // stands for the end of the file gives nothing back.
  void Finish(uint32_t k) {
    if (k > text_.size()) k = static_cast<uint32_t>(text_.size());
    text_.resize(text_.size() - k);
    uint32_t giveBack = hitEnd_ && k > 0 ? k - 1 : k;
    if (giveBack > 0) rk_fseek(file_, -static_cast<long>(giveBack), SEEK_CUR);
  }

  void DropEndMark() {
    if (hitEnd_) text_.pop_back();
  }

 private:
  RKVfsFile* file_;
  std::string& text_;
  bool hitEnd_ = false;
};

void rk_scanf_read_char(RKScanfToken& token) {
  token.rk_scanf_take_char();
  token.DropEndMark();
}

void rk_scanf_read_int(RKScanfToken& token) {
  int c;
  do c = token.rk_scanf_take_char();
  while (isDigit(c) || isSign(c));
  token.Finish(1);
}

void rk_scanf_read_hex(RKScanfToken& token) {
  int c = token.rk_scanf_take_char();
  if (!isHexDigit(c)) return token.Finish(1);
  if (c == '0') {
    c = token.rk_scanf_take_char();
    if (!isHexDigit(c) && c != 'x' && c != 'X') return token.Finish(1);
  }
  do c = token.rk_scanf_take_char();
  while (isHexDigit(c));
  token.Finish(1);
}

void rk_scanf_read_float(RKScanfToken& token) {
  uint32_t k = 1;
  int c = token.rk_scanf_take_char();
  if (isSign(c)) {
    k = 2;
    c = token.rk_scanf_take_char();
  }
  if (!isDigit(c)) return token.Finish(k);
  while (isDigit(c)) c = token.rk_scanf_take_char();
  k = 1;
  if (c == '.') {
    c = token.rk_scanf_take_char();
    if (!isDigit(c)) return token.Finish(2);  // the '.' and what follows go back
    while (isDigit(c)) c = token.rk_scanf_take_char();
  }
  if (c == 'e') {
    k = 2;
    c = token.rk_scanf_take_char();
    if (isSign(c)) {
      k = 3;
      c = token.rk_scanf_take_char();
    }
    if (isDigit(c)) {
      while (isDigit(c)) c = token.rk_scanf_take_char();
      k = 1;
    }
  }
  token.Finish(k);
}

// %s: characters up to a blank, tab, newline, zero byte or the end of the
// file (that character is consumed), at most width of them. Returns whether
// anything was stored.
bool readString(RKVfsFile* file, const RKScanfItem& item, char* destination) {
  int32_t stored = 0;
  for (;;) {
    if (item.width >= 0 && stored >= item.width) break;  // the next character stays unread
    int c = rk_fgetc(file);
    if (c == 0 && stored == 0) return false;
    if (c == -1 || c == ' ' || c == '\n' || c == '\t' || c == 0) break;
    if (destination) destination[stored] = static_cast<char>(c);
    ++stored;
  }
  if (destination) destination[stored] = '\0';
  return stored > 0;
}

bool matchLiteral(RKVfsFile* file, const RKScanfItem& item) {
  for (uint32_t i = 0; i < item.pieceLength; ++i) {
    if (rk_fgetc(file) != static_cast<unsigned char>(item.literal[i])) return false;
  }
  return true;
}

}  // namespace

int rk_vfscanf(RKVfsFile* file, const char* format, va_list args) {
  if (!file || !format) return 0;
  std::string text;
  text.reserve(1024);
  int assigned = 0;
  RKScanfItem item;
  for (; rk_scanf_next_item(format, item); format += item.pieceLength) {
    if (rk_feof(file)) break;
    if (item.type == RKScanfKind::LITERAL) {
      if (!matchLiteral(file, item)) break;
      continue;
    }
    void* destination = item.suppress ? nullptr : va_arg(args, void*);
    if (item.type == RKScanfKind::STRING) {
      if (readString(file, item, static_cast<char*>(destination)) && !item.suppress) ++assigned;
      continue;
    }

    RKScanfToken token(file, text);
    switch (item.type) {
      case RKScanfKind::CHAR:
        rk_scanf_read_char(token);
        break;
      case RKScanfKind::DECIMAL:
        rk_scanf_read_int(token);
        break;
      case RKScanfKind::HEX:
        rk_scanf_read_hex(token);
        break;
      default:
        rk_scanf_read_float(token);
        break;
    }
    // Only this conversion's own piece of the format, so sscanf never sees
    // further conversions without their destinations.
    std::string piece(item.conversion, item.pieceLength);
    int result = std::sscanf(text.c_str(), piece.c_str(), destination);
    if (result == -1) break;
    if (result != 0) ++assigned;
  }
  return assigned;
}

int rk_fscanf(RKVfsFile* file, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = rk_vfscanf(file, format, args);
  va_end(args);
  return result;
}
