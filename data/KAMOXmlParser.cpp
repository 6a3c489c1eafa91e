#include "data/KAMOXmlParser.h"

#include <pthread.h>
#include <tinyxml.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "script/KAMOLogMgr.h"
#include "util/RKFileStream.h"

namespace {

// ---- Parsing on a stack that fits the document -----------------------------

// The parser recurses once per level of nesting. Each level begins with a
// '<' that the parser takes for the start of an element (followed by a
// letter, '_' or a byte from 127 up), so their count bounds the depth.
size_t countElementStarts(const char* text) {
  size_t count = 0;
  for (const char* c = text; *c; ++c) {
    if (*c != '<') continue;
    unsigned char next = static_cast<unsigned char>(c[1]);
    if (next >= 127 || next == '_' || std::isalpha(next)) ++count;
  }
  return count;
}

// Stack for one level of nesting, generously (sanitizer builds included).
constexpr size_t kStackPerLevel = 4096;
constexpr size_t kBaseStack = 1 << 20;
// Up to this many element starts the caller's own stack is deep enough.
constexpr size_t kInlineElements = 256;

void* runJob(void* job) {
  (*static_cast<std::function<void()>*>(job))();
  return nullptr;
}

// Runs the job on a thread whose stack holds that many levels; false when no
// such thread can be made.
bool runWithStackFor(size_t levels, std::function<void()> job) {
  if (levels <= kInlineElements) {
    job();
    return true;
  }
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, kBaseStack + levels * kStackPerLevel);
  pthread_t thread;
  bool started = pthread_create(&thread, &attributes, &runJob, &job) == 0;
  pthread_attr_destroy(&attributes);
  if (started) pthread_join(thread, nullptr);
  return started;
}

// The deepest nesting of elements below the node, walked without recursion.
int elementDepth(const TiXmlNode* root) {
  int deepest = 0;
  std::vector<std::pair<const TiXmlElement*, int>> pending;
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

bool KAMOXmlParser::PushDocument(KAMOLuaState& state, const std::string& name, const char* text) {
  size_t elements = countElementStarts(text);
  if (elements > MAX_ELEMENTS) {
    std::string fault = "more than " + std::to_string(MAX_ELEMENTS) + " elements";
    kamo_log(&state, KAMOXmlParser_Refused_SS, name.c_str(), fault.c_str());
    return false;
  }
  auto document = std::make_unique<TiXmlDocument>();
  document->SetValue(name);
  int depth = 0;
  // Parsed, measured and, when too deep, freed on a stack deep enough:
  // freeing recurses through the levels too.
  bool ran = runWithStackFor(elements, [&] {
    document->Parse(text);
    depth = elementDepth(document.get());
    if (depth > MAX_DEPTH) document.reset();
  });
  if (!ran) {
    kamo_log(&state, KAMOXmlParser_Refused_SS, name.c_str(), "no thread for the parse");
    return false;
  }
  if (!document) {
    std::string fault = "elements nested deeper than " + std::to_string(MAX_DEPTH) + " levels";
    kamo_log(&state, KAMOXmlParser_Refused_SS, name.c_str(), fault.c_str());
    return false;
  }
  if (document->Error()) {
    kamo_log(&state, KAMOXmlParser_ParseFailed_SDDS, name.c_str(), document->ErrorRow(), document->ErrorCol(),
             document->ErrorDesc());
  }
  const TiXmlElement* root = document->FirstChildElement();
  if (!root) return false;
  pushElement(state, *root);
  return true;
}

// parseFile(path) -> the element table of the file's first element
int KAMOXmlParser::_parseFile(lua_State* L) {
  // The signature is checked whatever the checking switch says.
  KAMO_LUA_SETUP_SINGLETON(KAMOXmlParser, "")
  if (!state.VerifyParamTypes(1, "S", true)) return 0;
  const char* path = state.GetCString(1, "");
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
