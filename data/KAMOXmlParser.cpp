#include "data/KAMOXmlParser.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <vector>

#include "script/KAMOLogMgr.h"
#include "util/RKFileStream.h"

namespace {

// ---- How deep the library would nest ---------------------------------------

// The library parses each level of nesting with a recursive call and walks up
// to the document once per element, so a deep document could exhaust the
// stack and takes time in the square of its depth. This scan reads the text
// as the library does (which node a '<' starts, where tags, attribute values,
// comments, sections and declarations end, how UTF-8 lead bytes advance) and
// gives the deepest nesting the library can reach before it ends or stops at
// an error, at no cost for the depth.
class NestingScan {
 public:
  explicit NestingScan(const char* text) : p_(text) {}

  // Reads the text; then Deepest and MostAttributes answer.
  NestingScan& Run() {
    auto* u = reinterpret_cast<const unsigned char*>(p_);
    if (u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
      utf8_ = true;
      encodingKnown_ = true;
    }
    while (Step()) {
    }
    return *this;
  }
  size_t Deepest() const { return deepest_; }
  // The most attributes one start tag holds.
  size_t MostAttributes() const { return mostAttributes_; }

 private:
  static bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
  static bool IsAlpha(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte >= 127 || std::isalpha(byte);
  }
  static bool IsNameChar(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte >= 127 || std::isalnum(byte) || c == '_' || c == '-' || c == '.' || c == ':';
  }
  static bool StartsWith(const char* p, const char* prefix, bool ignoreCase) {
    for (; *prefix; ++p, ++prefix) {
      if (!*p) return false;
      bool same =
          ignoreCase ? std::tolower(static_cast<unsigned char>(*p)) == std::tolower(static_cast<unsigned char>(*prefix))
                     : *p == *prefix;
      if (!same) return false;
    }
    return true;
  }

  void SkipSpace() {
    for (;;) {
      auto* u = reinterpret_cast<const unsigned char*>(p_);
      if (utf8_ && u[0] == 0xEF &&
          ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)))) {
        p_ += 3;
      } else if (*p_ && IsSpace(*p_)) {
        ++p_;
      } else {
        return;
      }
    }
  }
  // One character of text as the library takes it; false where it stops.
  bool SkipChar() {
    int length = utf8_ ? TiXmlBase::utf8ByteTable[static_cast<unsigned char>(*p_)] : 1;
    if (length <= 0) return false;
    for (int i = 0; i < length; ++i) {
      if (!p_[i]) return false;  // it reads past the end into zeros and stops
    }
    p_ += length;
    return true;
  }
  // Past the first occurrence of the terminator from offset on; false when
  // there is none.
  bool SkipPast(const char* terminator, size_t offset = 0) {
    const char* found = std::strstr(p_ + offset, terminator);
    if (!found) return false;
    p_ = found + std::strlen(terminator);
    return true;
  }
  bool SkipName() {
    if (!(IsAlpha(*p_) || *p_ == '_')) return false;
    while (*p_ && IsNameChar(*p_)) ++p_;
    return true;
  }
  // name = value, quoted or not; the value is kept when asked.
  bool SkipAttribute(std::string* value = nullptr) {
    SkipSpace();
    if (!SkipName()) return false;
    SkipSpace();
    if (*p_ != '=') return false;
    ++p_;
    SkipSpace();
    if (!*p_) return false;
    if (*p_ == '\'' || *p_ == '"') {
      char quote = *p_++;
      const char* begin = p_;
      while (*p_ && *p_ != quote) {
        if (!SkipChar()) return false;
      }
      if (!*p_) return false;
      if (value) value->assign(begin, p_);
      ++p_;
      return true;
    }
    const char* begin = p_;
    while (*p_ && !IsSpace(*p_) && *p_ != '/' && *p_ != '>') {
      if (*p_ == '\'' || *p_ == '"') return false;
      ++p_;
    }
    if (value) value->assign(begin, p_);
    return *p_ != 0;
  }
  bool SkipDeclaration() {
    p_ += 5;
    std::string encoding;
    while (*p_) {
      if (*p_ == '>') {
        ++p_;
        if (depth_ == 0 && !encodingKnown_) {
          encodingKnown_ = true;
          utf8_ = encoding.empty() || StartsWith(encoding.c_str(), "UTF-8", true) ||
                  StartsWith(encoding.c_str(), "UTF8", true);
        }
        return true;
      }
      SkipSpace();
      if (StartsWith(p_, "version", true) || StartsWith(p_, "standalone", true)) {
        if (!SkipAttribute()) return false;
      } else if (StartsWith(p_, "encoding", true)) {
        if (!SkipAttribute(&encoding)) return false;
      } else {
        while (*p_ && *p_ != '>' && !IsSpace(*p_)) ++p_;
      }
    }
    return false;
  }
  // A start tag: its attributes, then "/>" or ">".
  bool SkipStartTag() {
    // The library skips white space and byte-order marks between '<' and
    // the name.
    ++p_;
    SkipSpace();
    SkipName();
    deepest_ = std::max(deepest_, depth_ + 1);
    for (size_t attributes = 0;; ++attributes) {
      mostAttributes_ = std::max(mostAttributes_, attributes);
      SkipSpace();
      if (!*p_) return false;
      if (*p_ == '/') {
        if (p_[1] != '>') return false;
        p_ += 2;
        return true;
      }
      if (*p_ == '>') {
        ++p_;
        ++depth_;
        return true;
      }
      if (!SkipAttribute()) return false;
    }
  }

  // One node; false where the library's reading ends.
  bool Step() {
    SkipSpace();
    if (!*p_) return false;
    if (*p_ != '<') {
      if (depth_ == 0) return false;  // text outside the root ends the document
      while (*p_ && *p_ != '<') {
        if (IsSpace(*p_)) {
          ++p_;
        } else if (!SkipChar()) {
          return false;
        }
      }
      return true;
    }
    if (depth_ > 0 && p_[1] == '/') {
      --depth_;
      return SkipPast(">");
    }
    if (StartsWith(p_, "<?xml", true)) return SkipDeclaration();
    // The end of a comment or section is looked for after its opening.
    if (StartsWith(p_, "<!--", false)) return SkipPast("-->", 4);
    if (StartsWith(p_, "<![CDATA[", false)) return SkipPast("]]>", 9);
    if (IsAlpha(p_[1]) || p_[1] == '_') return SkipStartTag();
    return SkipPast(">");  // a declaration of another kind, or anything else
  }

  const char* p_;
  bool utf8_ = false;
  bool encodingKnown_ = false;
  size_t depth_ = 0;
  size_t deepest_ = 0;
  size_t mostAttributes_ = 0;
};

// ---- Element tables ---------------------------------------------------------

void pushElement(KAMOLuaState& state, const TiXmlElement& element) {
  // Five slots per level: element, children, list, and a key and value.
  lua_checkstack(state, 5);
  lua_newtable(state);
  state.PushCString(element.Value());
  lua_setfield(state, -2, "type");

  if (const TiXmlAttribute* attribute = element.FirstAttribute()) {
    lua_newtable(state);
    for (; attribute; attribute = attribute->Next()) {
      state.PushCString(attribute->Value());
      lua_setfield(state, -2, attribute->Name());
    }
    lua_setfield(state, -2, "attributes");
  }

  if (element.FirstChildElement()) {
    // Children by name, each list in document order.
    lua_newtable(state);
    std::map<std::string, int> counts;
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
      int& count = counts[child->ValueStr()];
      lua_getfield(state, -1, child->Value());
      if (count == 0) {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_pushvalue(state, -1);
        lua_setfield(state, -3, child->Value());
      }
      pushElement(state, *child);
      lua_rawseti(state, -2, ++count);
      lua_pop(state, 1);
    }
    lua_setfield(state, -2, "children");
  }

  const TiXmlNode* first = element.FirstChild();
  if (first && first->ToText()) {
    state.PushCString(first->Value());
    lua_setfield(state, -2, "value");
  }
}

std::string describeString(const char* text) {
  std::string shown(text, strnlen(text, 32));
  return "string \"" + shown + (shown.size() < std::strlen(text) ? "...\"" : "\"");
}

}  // namespace

void KAMOXmlParser::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"parseFile", &_parseFile},
      {"parseString", &_parseString},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

bool KAMOXmlParser::ReadFileText(const char* path, std::string& text) {
  RKFileStream file;
  if (!file.OpenRead(path)) return false;
  std::string bytes(file.GetLength(), '\0');
  if (file.ReadBytes(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size()) return false;
  // Line ends become "\n" as when the library reads a file itself: "\r\n"
  // and a lone "\r" alike.
  text.clear();
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r') {
      text += bytes[i];
      continue;
    }
    text += '\n';
    if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
  }
  return true;
}

size_t KAMOXmlParser::NestingBound(const char* text) { return NestingScan(text).Run().Deepest(); }

bool KAMOXmlParser::CheckShape(const char* text, std::string& fault) {
  NestingScan scan(text);
  scan.Run();
  if (scan.Deepest() > MAX_DEPTH) {
    fault = "elements nested deeper than " + std::to_string(MAX_DEPTH) + " levels";
  } else if (scan.MostAttributes() > MAX_ATTRIBUTES) {
    fault = "an element with more than " + std::to_string(MAX_ATTRIBUTES) + " attributes";
  } else {
    return true;
  }
  return false;
}

size_t KAMOXmlParser::ElementDepth(const TiXmlNode* root) {
  size_t deepest = 0;
  std::vector<std::pair<const TiXmlElement*, size_t>> pending;
  for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) pending.push_back({e, 1});
  while (!pending.empty()) {
    auto [element, depth] = pending.back();
    pending.pop_back();
    if (depth > deepest) deepest = depth;
    for (const TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
      pending.push_back({e, depth + 1});
    }
  }
  return deepest;
}

bool KAMOXmlParser::PushDocument(KAMOLuaState& state, const std::string& name, const char* text) {
  std::string fault;
  if (!CheckShape(text, fault)) {
    kamo_log(&state, KAMOXmlParser_Refused_SS, name.c_str(), fault.c_str());
    return false;
  }
  // The library may step a multi-byte character past the end of the text:
  // zeros after it keep that inside the copy.
  std::string padded(text);
  padded.append(8, '\0');
  TiXmlDocument document;
  document.SetValue(name);
  document.Parse(padded.c_str());
  if (document.Error()) {
    kamo_log(&state, KAMOXmlParser_ParseFailed_SDDS, name.c_str(), document.ErrorRow(), document.ErrorCol(),
             document.ErrorDesc());
  }
  const TiXmlElement* root = document.FirstChildElement();
  if (!root || ElementDepth(&document) > MAX_DEPTH) return false;
  pushElement(state, *root);
  return true;
}

// parseFile(path) -> the element table of the file's first element
int KAMOXmlParser::_parseFile(lua_State* L) {
  // The signature is checked whatever the checking switch says.
  KAMO_LUA_SETUP_SINGLETON(KAMOXmlParser, "")
  if (!state.VerifyParamTypes(1, "S", true)) return 0;
  const char* path = state.GetPath(1, "");
  if (!kamo_check_file_exists(path, &state)) return 0;
  std::string text;
  if (!ReadFileText(path, text)) {
    kamo_log(&state, KAMOXmlParser_Refused_SS, path, "the file cannot be read");
    return 0;
  }
  return PushDocument(state, path, text.c_str()) ? 1 : 0;
}

// parseString(text) -> the element table of the text's first element
int KAMOXmlParser::_parseString(lua_State* L) {
  // The signature is checked whatever the checking switch says.
  KAMO_LUA_SETUP_SINGLETON(KAMOXmlParser, "")
  if (!state.VerifyParamTypes(1, "S", true)) return 0;
  const char* text = state.GetCString(1, "");
  return PushDocument(state, describeString(text), text) ? 1 : 0;
}
