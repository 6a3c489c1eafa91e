#pragma once

#include <string>
#include <string_view>

namespace mediagen {

// Writes a Lua table literal, one field per line, with numbers in a fixed
// form so that the text depends on the values alone.
class LuaWriter {
 public:
  void Open(std::string_view key = {});  // "key = {" or "{" inside an array
  void Close();
  void Field(std::string_view key, double value);
  void Field(std::string_view key, std::string_view text);
  void Bool(std::string_view key, bool value);
  // An array element that is a small table on one line: "{x0 = 0, y0 = 0}".
  void InlineOpen();
  void InlineField(std::string_view key, double value);
  void InlineBool(std::string_view key, bool value);
  void InlineClose();

  std::string Finish();  // "return {...}\n"

  static std::string Number(double value);
  static std::string Quoted(std::string_view text);

 private:
  void Indent();
  std::string text_ = "return {\n";
  int depth_ = 1;
  bool inlineFirst_ = true;
};

}  // namespace mediagen
