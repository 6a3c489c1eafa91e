/*
 * Builds the text of a Lua `return {...}` chunk in one string, indenting two spaces per open
 * table. Open and Close must be paired; InlineOpen, its InlineField and InlineBool calls, then
 * InlineClose make one array element on a single line. Every field and closed table ends with a
 * comma, which Lua accepts before a closing brace. Finish appends the outer brace and leaves the
 * writer's state unchanged.
 */
#include "tools/mediagen/LuaWriter.h"

#include <cmath>
#include <cstdio>

namespace mediagen {

std::string LuaWriter::Number(double value) {
  // NaN and infinities are written as 0, since Lua has no literal for them.
  if (!std::isfinite(value)) value = 0.0;
  char buffer[64];
  // Whole values below 1e15 print without decimals; others get four decimals with trailing zeros
  // trimmed: 2.5 gives "2.5000" then "2.5", and 3.00001 gives "3.0000", "3." and finally "3".
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    std::string text = buffer;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    // A tiny negative such as -0.00001 trims to "-0"; writing "0" keeps its text equal to that of
    // zero.
    if (text == "-0") text = "0";
    return text;
  }
  std::string text = buffer;
  return text == "-0" ? "0" : text;
}

std::string LuaWriter::Quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char escape[8];
      // Control bytes and DEL become three-digit decimal escapes, e.g. a newline (10) is written
      // \010; bytes from 0x80 up pass through, so UTF-8 text is kept.
      std::snprintf(escape, sizeof escape, "\\%03u", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void LuaWriter::Indent() { text_.append(size_t(depth_) * 2, ' '); }

void LuaWriter::Open(std::string_view key) {
  Indent();
  // An empty key gives a bare table, an array element.
  if (!key.empty()) text_ += std::string(key) + " = ";
  text_ += "{\n";
  ++depth_;
}

void LuaWriter::Close() {
  // Depth drops before indenting, so the brace lines up with the line that opened the table.
  --depth_;
  Indent();
  text_ += "},\n";
}

void LuaWriter::Field(std::string_view key, double value) {
  Indent();
  text_ += std::string(key) + " = " + Number(value) + ",\n";
}

void LuaWriter::Field(std::string_view key, std::string_view text) {
  Indent();
  text_ += std::string(key) + " = " + Quoted(text) + ",\n";
}

void LuaWriter::Bool(std::string_view key, bool value) {
  Indent();
  text_ += std::string(key) + " = " + (value ? "true" : "false") + ",\n";
}

void LuaWriter::InlineOpen() {
  Indent();
  text_ += "{";
  inlineFirst_ = true;
}

void LuaWriter::InlineField(std::string_view key, double value) {
  // Only fields after the first get a ", " separator.
  text_ += (inlineFirst_ ? "" : ", ") + std::string(key) + " = " + Number(value);
  inlineFirst_ = false;
}

void LuaWriter::InlineBool(std::string_view key, bool value) {
  text_ += (inlineFirst_ ? "" : ", ") + std::string(key) + " = " + (value ? "true" : "false");
  inlineFirst_ = false;
}

void LuaWriter::InlineClose() { text_ += "},\n"; }

// Returns a copy: a second call gives the same text, and tables still open are not closed.
std::string LuaWriter::Finish() { return text_ + "}\n"; }

}  // namespace mediagen
