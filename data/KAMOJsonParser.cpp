#include "data/KAMOJsonParser.h"

#include <jansson.h>

#include <cmath>
#include <memory>
#include <unordered_set>

#include "script/KAMOLogMgr.h"

namespace {

struct JsonRelease {
  void operator()(json_t* value) const { json_decref(value); }
};
using JsonPtr = std::unique_ptr<json_t, JsonRelease>;

// ---- JSON to script values ------------------------------------------------

bool pushJson(KAMOLuaState& state, json_t* value, int depth);

bool pushContainer(KAMOLuaState& state, json_t* value, int depth) {
  // Two slots per level: the table and the value being stored.
  if (depth > KAMOJsonParser::MAX_DEPTH || !lua_checkstack(state, 3)) return false;
  lua_newtable(state);
  if (json_is_array(value)) {
    size_t count = json_array_size(value);
    for (size_t i = 0; i < count; ++i) {
      if (!pushJson(state, json_array_get(value, i), depth + 1)) return false;
      lua_rawseti(state, -2, static_cast<int>(i + 1));
    }
    return true;
  }
  const char* key;
  size_t keyLength;
  json_t* member;
  json_object_keylen_foreach(value, key, keyLength, member) {
    lua_pushlstring(state, key, keyLength);
    if (!pushJson(state, member, depth + 1)) return false;
    lua_rawset(state, -3);
  }
  return true;
}

bool pushJson(KAMOLuaState& state, json_t* value, int depth) {
  switch (json_typeof(value)) {
    case JSON_OBJECT:
    case JSON_ARRAY:
      return pushContainer(state, value, depth);
    case JSON_STRING:
      lua_pushlstring(state, json_string_value(value), json_string_length(value));
      return true;
    case JSON_INTEGER:
      state.PushDouble(static_cast<double>(json_integer_value(value)));
      return true;
    case JSON_REAL:
      state.PushDouble(json_real_value(value));
      return true;
    case JSON_TRUE:
      state.PushBoolean(true);
      return true;
    case JSON_FALSE:
      state.PushBoolean(false);
      return true;
    case JSON_NULL:
      state.PushLightUserdata(nullptr);
      return true;
  }
  return false;
}

// ---- Script values to JSON ------------------------------------------------

// One conversion: the tables on the path being written, and why the whole
// table was given up, if it was.
class Encoder {
 public:
  explicit Encoder(KAMOLuaState& state) : state_(state) {}

  // The value at index, or null when it has no JSON form (or the whole
  // conversion stopped: see Failure).
  JsonPtr Convert(int index, int depth);
  const std::string& Failure() const { return failure_; }

 private:
  JsonPtr ConvertNumber(double number);
  JsonPtr ConvertTable(int index, int depth);
  JsonPtr ConvertArray(int index, size_t length, int depth);
  JsonPtr ConvertObject(int index, int depth);

  KAMOLuaState& state_;
  std::unordered_set<const void*> path_;
  std::string failure_;
};

JsonPtr Encoder::Convert(int index, int depth) {
  if (!failure_.empty()) return nullptr;
  index = state_.ToAbsoluteIndex(index);
  switch (lua_type(state_, index)) {
    case LUA_TBOOLEAN:
      return JsonPtr(json_boolean(lua_toboolean(state_, index)));
    case LUA_TLIGHTUSERDATA:
      return JsonPtr(json_null());
    case LUA_TNUMBER:
      return ConvertNumber(lua_tonumber(state_, index));
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(state_, index, &length);
      return JsonPtr(json_stringn(text, length));  // null unless UTF-8
    }
    case LUA_TTABLE:
      return ConvertTable(index, depth);
    default:
      return nullptr;
  }
}

JsonPtr Encoder::ConvertNumber(double number) {
  // Infinities and NaN have no JSON form; integral values beyond the 64-bit
  // range are written as reals rather than wrapped.
  if (!std::isfinite(number)) return nullptr;
  double integral = 0.0;
  if (std::modf(number, &integral) == 0.0 && integral >= -9223372036854775808.0 && integral < 9223372036854775808.0) {
    return JsonPtr(json_integer(static_cast<json_int_t>(integral)));
  }
  return JsonPtr(json_real(number));
}

JsonPtr Encoder::ConvertTable(int index, int depth) {
  const void* table = lua_topointer(state_, index);
  if (depth >= KAMOJsonParser::MAX_DEPTH) {
    failure_ = "tables nested deeper than " + std::to_string(KAMOJsonParser::MAX_DEPTH) + " levels";
    return nullptr;
  }
  if (!path_.insert(table).second) {
    failure_ = "a table contains itself";
    return nullptr;
  }
  if (!lua_checkstack(state_, 4)) {
    failure_ = "out of script stack";
    return nullptr;
  }
  size_t length = lua_objlen(state_, index);
  JsonPtr result = length != 0 ? ConvertArray(index, length, depth) : ConvertObject(index, depth);
  path_.erase(table);
  return failure_.empty() ? std::move(result) : nullptr;
}

JsonPtr Encoder::ConvertArray(int index, size_t length, int depth) {
  (void)length;  // the run of elements decides, not the length
  JsonPtr array(json_array());
  for (int key = 1;; ++key) {
    // Raw: a metamethod could change the table while it is written.
    lua_rawgeti(state_, index, key);
    JsonPtr element = Convert(-1, depth + 1);
    state_.PopValues(1);
    if (!element || json_is_null(element.get())) break;
    json_array_append_new(array.get(), element.release());
  }
  return array;
}

JsonPtr Encoder::ConvertObject(int index, int depth) {
  JsonPtr object(json_object());
  lua_pushnil(state_);
  while (lua_next(state_, index) != 0) {
    if (lua_type(state_, -2) == LUA_TSTRING) {
      size_t keyLength = 0;
      const char* key = lua_tolstring(state_, -2, &keyLength);
      if (JsonPtr member = Convert(-1, depth + 1)) {
        // A key that is not UTF-8 drops its member.
        json_object_setn_new(object.get(), key, keyLength, member.release());
      }
    }
    state_.PopValues(1);
    if (!failure_.empty()) {
      state_.PopValues(1);
      return nullptr;
    }
  }
  return object;
}

}  // namespace

void KAMOJsonParser::RegisterClassTable(KAMOLuaState& state) {
  state.PushLightUserdata(nullptr);
  lua_setfield(state, -2, "JSON_NULL");
  state.SetFields({
      {"JSON_INDENT", JSON_INDENT},
      {"JSON_COMPACT", JSON_COMPACT},
      {"JSON_ENSURE_ASCII", JSON_ENSURE_ASCII},
      {"JSON_SORT_KEYS", JSON_SORT_KEYS},
      {"JSON_PRESERVE_ORDER", JSON_PRESERVE_ORDER},
      {"JSON_ENCODE_ANY", JSON_ENCODE_ANY},
  });
  static const luaL_Reg functions[] = {
      {"decode", &_decode},
      {"encode", &_encode},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

bool KAMOJsonParser::Decode(KAMOLuaState& state, const char* text, size_t length) {
  json_error_t error;
  JsonPtr root(json_loadb(text, length, JSON_DISABLE_EOF_CHECK, &error));
  if (!root) {
    kamo_log(&state, KAMOJsonParser_DecodeFailed_DDDS, static_cast<int>(length), error.line, error.column, error.text);
    return false;
  }
  int top = state.StackTop();
  if (!pushJson(state, root.get(), 1)) {
    state.SetStackTop(top);
    kamo_log(&state, KAMOJsonParser_DecodeFailed_DDDS, static_cast<int>(length), 0, 0,
             "nested too deeply for the script stack");
    return false;
  }
  return true;
}

bool KAMOJsonParser::Encode(KAMOLuaState& state, int index, size_t flags, std::string& text) {
  Encoder encoder(state);
  int top = state.StackTop();
  JsonPtr value = encoder.Convert(index, 0);
  state.SetStackTop(top);
  if (!encoder.Failure().empty()) {
    kamo_log(&state, KAMOJsonParser_EncodeFailed_S, encoder.Failure().c_str());
    return false;
  }
  if (!value) return false;
  char* dumped = json_dumps(value.get(), flags);
  if (!dumped) return false;
  text = dumped;
  free(dumped);
  return true;
}

// decode(text) -> the table of the array or object the text starts with;
// nothing for text that does not parse (logged) or a value that is not text
int KAMOJsonParser::_decode(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOJsonParser, "")
  if (!state.HasType(1, LUA_TSTRING)) return 0;
  size_t length = 0;
  const char* text = lua_tolstring(L, 1, &length);
  return Decode(state, text, length) ? 1 : 0;
}

// encode(table, flags = 0) -> the JSON text; nothing when the table has no
// JSON form
int KAMOJsonParser::_encode(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOJsonParser, "")
  if (!state.HasType(1, LUA_TTABLE)) return 0;
  size_t flags = static_cast<size_t>(static_cast<uint32_t>(state.GetInt(2, 0)));
  std::string text;
  if (!Encode(state, 1, flags, text)) return 0;
  state.PushString(text);
  return 1;
}
