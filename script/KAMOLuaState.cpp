// KAMOLuaState: the engine's view of a Lua state.
// Sections: indices and table walks, engine userdata, typed getters and
// argument groups, fields, signature checks, objects and calls with
// tracebacks, then the stream filters (hex, base64, zlib).
#include "script/KAMOLuaState.h"

#include <cmath>
#include <cstring>
#include <random>

#include "script/KAMOLibraryScope.h"
#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaObject.h"
#include "script/KAMOLuaRef.h"
#include "script/KAMOLuaRuntime.h"
#include "util/RKBase64Stream.h"
#include "util/RKByteStream.h"
#include "util/RKDeflateStream.h"
#include "util/RKHexStream.h"
#include "util/RKMemStream.h"
#include "util/RKVfs.h"

int KAMOLuaState::ToAbsoluteIndex(int index) const { return index < 0 ? lua_gettop(state_) + index + 1 : index; }

void KAMOLuaState::PushIndexedField(int index, int n) {
  index = ToAbsoluteIndex(index);
  lua_pushinteger(state_, n);
  lua_gettable(state_, index);
}

bool KAMOLuaState::PushFieldIfType(int index, const char* key, int type) {
  lua_getfield(state_, index, key);
  if (lua_type(state_, -1) == type) return true;
  lua_pop(state_, 1);
  return false;
}

bool KAMOLuaState::PushIndexedFieldIfType(int index, int n, int type) {
  PushIndexedField(index, n);
  if (lua_type(state_, -1) == type) return true;
  lua_pop(state_, 1);
  return false;
}

bool KAMOLuaState::HoldsTableOrUserdata(int index) const {
  int type = lua_type(state_, index);
  return type == LUA_TTABLE || type == LUA_TUSERDATA;
}

const char* KAMOLuaState::TypeNameOf(int type) {
  static const char* const kNames[] = {"none",   "nil",   "boolean",  "lightuserdata", "number",
                                       "string", "table", "function", "userdata",      "coroutine"};
  if (type < -1 || type > 8) return "unknown";
  return kNames[type + 1];
}

int KAMOLuaState::BeginTableWalk(int index) {
  int table = ToAbsoluteIndex(index);
  lua_pushnil(state_);
  lua_pushnil(state_);
  lua_pushnil(state_);
  return table;
}

bool KAMOLuaState::StepTableWalk(int tableIndex) {
  lua_pop(state_, 2);
  if (lua_next(state_, tableIndex) == 0) return false;
  lua_pushvalue(state_, -2);
  lua_insert(state_, -2);
  return true;
}

void KAMOLuaState::PushShallowCopy(int index) {
  PushCopyOf(index);
  int source = lua_gettop(state_);
  lua_newtable(state_);
  int copy = source + 1;
  int table = BeginTableWalk(source);
  while (StepTableWalk(table)) {
    lua_pushvalue(state_, -3);  // key
    lua_pushvalue(state_, -2);  // value
    lua_rawset(state_, copy);
  }
  if (lua_getmetatable(state_, source)) lua_setmetatable(state_, copy);
  lua_replace(state_, source);
}

void KAMOLuaState::PushObjectOrNil(KAMOLuaObject* object) {
  if (!object) {
    lua_pushnil(state_);
    return;
  }
  object->PushUserdata(*this);
}

void KAMOLuaState::PushLuaRef(KAMOLuaRef& ref) { ref.PushTo(*this); }

void KAMOLuaState::PushPointerUserdata(void* pointer) {
  auto* block = static_cast<uintptr_t*>(lua_newuserdata(state_, kEngineUserdataSize));
  block[0] = reinterpret_cast<uintptr_t>(pointer);
  block[1] = 0;
  // Only a runtime's allocator clears the tags of the blocks it frees.
  if (KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get()) {
    block[1] = TagOf(block);
    // Scripts see the engine's userdata share one environment.
    if (runtime->PushUserdataMarker(*this)) lua_setfenv(state_, -2);
  }
}

void KAMOLuaState::ChooseUserdataKey() {
  if (userdataKey_ != 0) return;
  std::random_device device;
  userdataKey_ = static_cast<uintptr_t>(device()) << 32 ^ device();
}

void* KAMOLuaState::EngineBlockOfUserdata(int index) const {
  void* block = lua_touserdata(state_, index);  // null for anything but a userdata
  return block && IsEngineBlock(index, block) ? block : nullptr;
}

bool KAMOLuaState::IsEngineUserdata(int index) const { return EngineBlockOfUserdata(index) != nullptr; }

void* KAMOLuaState::GetUserdataPointer(int index) const {
  if (!IsEngineUserdata(index)) return nullptr;
  return *static_cast<void**>(lua_touserdata(state_, index));
}

KAMOLuaObject* KAMOLuaState::GetBoundObject(int index, bool report) {
  if (ToAbsoluteIndex(index) > lua_gettop(state_)) return nullptr;
  return GetObject<KAMOLuaObject>(index, report);
}

void KAMOLuaState::ReportBadCast(int index, const char* className) {
  kamo_log(this, KAMO_BadCast_DS, ToAbsoluteIndex(index), className);
}

bool KAMOLuaState::GetBoolean(int index, bool fallback) const {
  return lua_type(state_, index) == LUA_TBOOLEAN ? lua_toboolean(state_, index) != 0 : fallback;
}

const char* KAMOLuaState::GetCString(int index, const char* fallback) const {
  return lua_type(state_, index) == LUA_TSTRING ? lua_tostring(state_, index) : fallback;
}

std::string KAMOLuaState::GetString(int index, const char* fallback) const {
  if (lua_type(state_, index) != LUA_TSTRING) return fallback ? fallback : "";
  size_t length = 0;
  const char* text = lua_tolstring(state_, index, &length);
  return std::string(text, length);
}

const char* KAMOLuaState::GetPath(int index, const char* fallback) {
  if (lua_type(state_, index) != LUA_TSTRING) return fallback;
  return kamo_path_refused(state_, index) ? nullptr : lua_tostring(state_, index);
}

bool kamo_path_refused(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TSTRING) return false;
  size_t length = 0;
  const char* name = lua_tolstring(L, index, &length);
  if (std::strlen(name) == length) return false;
  std::string shown;
  for (size_t i = 0; i < length; ++i) {
    if (name[i] == '\0') {
      shown += "\\0";
    } else {
      shown += name[i];
    }
  }
  KAMOLuaState state(L);
  kamo_log(&state, KAMO_PathRefused_S, shown.c_str());
  return true;
}

namespace {
// Truncated toward zero; out of range (or NaN) gives INT32_MIN.
int32_t toInt32(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}
int64_t toInt64(double value) {
  if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<int64_t>(value);
}
}  // namespace

int8_t KAMOLuaState::GetS8(int index, int8_t fallback) const {
  double value;
  return NumberAt(index, value) ? static_cast<int8_t>(toInt32(value)) : fallback;
}

int16_t KAMOLuaState::GetS16(int index, int16_t fallback) const {
  double value;
  return NumberAt(index, value) ? static_cast<int16_t>(toInt32(value)) : fallback;
}

int32_t KAMOLuaState::GetInt(int index, int32_t fallback) const {
  double value;
  return NumberAt(index, value) ? toInt32(value) : fallback;
}

uint8_t KAMOLuaState::GetU8(int index, uint8_t fallback) const {
  double value;
  return NumberAt(index, value) ? static_cast<uint8_t>(toInt32(value)) : fallback;
}

uint16_t KAMOLuaState::GetU16(int index, uint16_t fallback) const {
  double value;
  return NumberAt(index, value) ? static_cast<uint16_t>(toInt32(value)) : fallback;
}

uint32_t KAMOLuaState::GetU32(int index, uint32_t fallback) const {
  double value;
  return NumberAt(index, value) ? static_cast<uint32_t>(toInt64(value)) : fallback;
}

int64_t KAMOLuaState::GetInt64(int index, int64_t fallback) const {
  double value;
  return NumberAt(index, value) ? toInt64(value) : fallback;
}

RKBox KAMOLuaState::GetBoxArgs(int index) const {
  RKBox box;
  box.Init(GetFloat(index, 0.0f), GetFloat(index + 4, 0.0f), GetFloat(index + 3, 0.0f), GetFloat(index + 1, 0.0f),
           GetFloat(index + 2, 0.0f), GetFloat(index + 5, 0.0f));
  return box;
}

RKMetaRect<float> KAMOLuaState::GetRectArgs(int index) const {
  RKMetaRect<float> rect;
  rect.Init(GetFloat(index, 0.0f), GetFloat(index + 1, 0.0f), GetFloat(index + 2, 0.0f), GetFloat(index + 3, 0.0f));
  return rect;
}

RKColorVec KAMOLuaState::GetColorArgs(int index, float r, float g, float b, float a) const {
  RKColorVec color;
  color.Set(GetFloat(index, r), GetFloat(index + 1, g), GetFloat(index + 2, b), GetFloat(index + 3, a));
  return color;
}

uint32_t KAMOLuaState::GetPackedColorArgs(int index, float r, float g, float b, float a) const {
  return GetColorArgs(index, r, g, b, a).PackRGBA();
}

void* KAMOLuaState::GetLightUserdata(int index, void* fallback) const {
  return lua_type(state_, index) == LUA_TLIGHTUSERDATA ? lua_touserdata(state_, index) : fallback;
}

std::string KAMOLuaState::GetFieldString(int index, const char* key, const char* fallback) {
  std::string result = fallback ? fallback : "";
  lua_getfield(state_, index, key);
  if (lua_type(state_, -1) == LUA_TSTRING) {
    size_t length = 0;
    const char* text = lua_tolstring(state_, -1, &length);
    result.assign(text, length);
  }
  lua_pop(state_, 1);
  return result;
}

double KAMOLuaState::GetFieldDouble(int index, const char* key, double fallback) {
  lua_getfield(state_, index, key);
  double result = GetDouble(-1, fallback);
  lua_pop(state_, 1);
  return result;
}

uint32_t KAMOLuaState::GetFieldU32(int index, const char* key, uint32_t fallback) {
  lua_getfield(state_, index, key);
  uint32_t result = GetU32(-1, fallback);
  lua_pop(state_, 1);
  return result;
}

bool KAMOLuaState::GetFieldBoolean(int index, const char* key, bool fallback) {
  lua_getfield(state_, index, key);
  bool result = GetBoolean(-1, fallback);
  lua_pop(state_, 1);
  return result;
}

void KAMOLuaState::SetFields(std::initializer_list<NumberField> fields) {
  for (const NumberField& field : fields) {
    lua_pushnumber(state_, field.value);
    lua_setfield(state_, -2, field.name);
  }
}

void KAMOLuaState::SetStringFields(std::initializer_list<StringField> fields) {
  for (const StringField& field : fields) {
    lua_pushstring(state_, field.value);
    lua_setfield(state_, -2, field.name);
  }
}

namespace {
// The type an optional signature letter asks for when a value is given.
int optionalType(char letter) {
  switch (letter) {
    case 'b':
      return LUA_TBOOLEAN;
    case 'f':
      return LUA_TFUNCTION;
    case 'n':
      return LUA_TNUMBER;
    default:
      return LUA_TUSERDATA;
  }
}
}  // namespace

bool KAMOLuaState::VerifyParamTypes(int index, const char* signature, bool report) {
  index = ToAbsoluteIndex(index);
  for (int i = 0; signature[i]; ++i) {
    int position = index + i;
    // The script engine types any position past the top as none, so the
    // signature needs no look at the top.
    int actual = lua_type(state_, position);
    if (actual == LUA_TNONE) actual = LUA_TNIL;
    int expected;
    switch (signature[i]) {
      case 'B':
        expected = LUA_TBOOLEAN;
        break;
      case 'C':
        expected = LUA_TTHREAD;
        break;
      case 'F':
        expected = LUA_TFUNCTION;
        break;
      case 'L':
        expected = LUA_TLIGHTUSERDATA;
        break;
      case 'N':
        expected = LUA_TNUMBER;
        break;
      case 'S':
        expected = LUA_TSTRING;
        break;
      case 'T':
        expected = LUA_TTABLE;
        break;
      case 'U':
        expected = LUA_TUSERDATA;
        break;
      case 'b':
      case 'f':
      case 'n':
      case 'u':
        // Optional: nil or a missing value stands for the default.
        if (actual == LUA_TNIL) continue;
        expected = optionalType(signature[i]);
        break;
      default:
        continue;  // accepts anything, even a missing value
    }
    if (actual != expected) {
      if (report) kamo_log(this, KAMO_ParamTypeMismatch_DSS, position, TypeNameOf(expected), TypeNameOf(actual));
      return false;
    }
  }
  return true;
}

namespace {
// The type each signature letter asks for, and whether nil also does;
// letters that accept anything have none.
struct SignatureTypes {
  constexpr SignatureTypes() : of(), optional() {
    struct Letter {
      unsigned char letter;
      int type;
      bool optional;
    };
    constexpr Letter letters[] = {
        {'b', LUA_TBOOLEAN, true},   {'f', LUA_TFUNCTION, true},       {'n', LUA_TNUMBER, true},
        {'u', LUA_TUSERDATA, true},  {'B', LUA_TBOOLEAN, false},       {'C', LUA_TTHREAD, false},
        {'F', LUA_TFUNCTION, false}, {'L', LUA_TLIGHTUSERDATA, false}, {'N', LUA_TNUMBER, false},
        {'S', LUA_TSTRING, false},   {'T', LUA_TTABLE, false},         {'U', LUA_TUSERDATA, false},
    };
    for (int& type : of) type = LUA_TNONE;
    for (const Letter& letter : letters) {
      of[letter.letter] = letter.type;
      optional[letter.letter] = letter.optional;
    }
  }
  int of[256];
  bool optional[256];
};
constexpr SignatureTypes kSignatureTypes;
}  // namespace

bool KAMOLuaState::CheckSignature(const char* signature, int from) {
  checkedNumbers_ = 0;
  KAMOLogMgr* log = KAMOLogMgr::Get();
  if (log && !log->IsArgumentCheckingEnabled()) return true;
  // Every call passes here: a lean loop, and the reporting one only for a
  // mismatch.
  uint32_t numbers = 0;
  for (int i = from; signature[i]; ++i) {
    int expected = kSignatureTypes.of[static_cast<unsigned char>(signature[i])];
    if (expected == LUA_TNONE) continue;
    int actual = lua_type(state_, i + 1);
    if (actual == expected) {
      if (actual == LUA_TNUMBER && i < 31) numbers |= 2u << i;
      continue;
    }
    // Optional letters also take nil, or nothing (none).
    bool optional = kSignatureTypes.optional[static_cast<unsigned char>(signature[i])];
    if (!optional || actual > LUA_TNIL) return VerifyParamTypes(1, signature, true);
  }
  checkedNumbers_ = numbers;
  return true;
}

bool KAMOLuaState::CheckParams(const char* signature) { return CheckSignature(signature, 0); }

RTTIBase* KAMOLuaState::CheckParamsAndSelf(const char* signature) {
  // The common case first: argument 1 is the engine's userdata, which also
  // settles a signature's leading 'U'.
  if (auto* block = static_cast<RTTIBase**>(EngineBlockOfUserdata(1))) {
    return CheckSignature(signature, signature[0] == 'U' ? 1 : 0) ? *block : nullptr;
  }
  if (!CheckSignature(signature, 0) || lua_type(state_, 1) != LUA_TUSERDATA) return nullptr;
  ReportBadCast(1, "userdata");
  return nullptr;
}

namespace {
// Script errors unwind through C++ frames as foreign exceptions, which the
// C++ runtime does not count; this mark tells scoped states about them.
thread_local bool tErrorUnwinding = false;
thread_local uint32_t tErrorsRaised = 0;

void markErrorUnwinding() {
  tErrorUnwinding = true;
  ++tErrorsRaised;
}

// Marks an error in flight when the call it guards does not return normally.
struct UnwindMark {
  bool returned = false;
  ~UnwindMark() {
    if (returned) {
      tErrorUnwinding = false;
    } else {
      markErrorUnwinding();
    }
  }
};
}  // namespace

bool kamo_script_error_unwinding() { return tErrorUnwinding; }

uint32_t kamo_script_errors_raised() { return tErrorsRaised; }

void kamo_script_error_caught() { tErrorUnwinding = false; }

void kamo_script_error_raise(lua_State* L) {
  markErrorUnwinding();
  lua_error(L);
}

namespace {
// Native code calling scripts that call native code again, without end
// (a serializer asked for a class name that serializes again), would run the
// native stack out long before the script stack: the nesting is bounded as
// the script engine bounds its own C calls.
constexpr int kMaxNestedScriptCalls = 200;
thread_local int tNestedScriptCalls = 0;

struct NestedScriptCall {
  NestedScriptCall() { ++tNestedScriptCalls; }
  ~NestedScriptCall() { --tNestedScriptCalls; }
  bool TooDeep() const { return tNestedScriptCalls > kMaxNestedScriptCalls; }
};

int raiseTooDeep(lua_State* L) {
  return luaL_error(L, "C stack overflow: native code called into scripts more than %d levels deep",
                    kMaxNestedScriptCalls);
}
}  // namespace

namespace {
uint32_t gErrorsAtShutdown = 0;
}  // namespace

uint32_t kamo_script_errors_at_shutdown() { return gErrorsAtShutdown; }

int KAMOLuaState::CallWithTraceback(int nArgs, int nResults) {
  NestedScriptCall nested;
  if (nested.TooDeep()) {
    // The call is replaced by one that fails, so the error goes where the
    // call's own would go.
    lua_settop(state_, -nArgs - 2);
    lua_pushcfunction(state_, &raiseTooDeep);
    nArgs = 0;
  }
  KAMOLibraryScope::Suspend suspended;
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  // While the context shuts down no script frame may catch an error: the
  // state is about to close, so every call is protected and reported here.
  bool shuttingDown = KAMOContextGlobals::CurrentIsShuttingDown();
  if (!runtime || (!runtime->HasTracebackFunction() && !shuttingDown)) {
    // Called back from inside a library: the error must not unwind through it.
    if (KAMOLibraryScope* scope = suspended.Scope()) return scope->Call(*this, nArgs, nResults);
    UnwindMark mark;
    lua_call(state_, nArgs, nResults);
    mark.returned = true;
    return 0;
  }
  int base = lua_gettop(state_) - nArgs;
  runtime->PushTracebackHandler(*this);
  lua_insert(state_, base);
  int status = lua_pcall(state_, nArgs, nResults, base);
  tErrorUnwinding = false;  // whatever unwound has been caught here
  // An error that the script's traceback function was given has been
  // reported as the script asked; only one nothing took care of fails the run.
  if (status != 0 && shuttingDown && !runtime->HasTracebackFunction()) ++gErrorsAtShutdown;
  if (status == 0) {
    lua_remove(state_, base);
  } else {
    lua_settop(state_, base - 1);  // the handler has reported the error
  }
  return status;
}

int KAMOLuaState::LoadStringAndCall(const char* bytes, size_t length, int nArgs, int nResults) {
  lua_getglobal(state_, "loadstring");
  lua_pushlstring(state_, bytes, length);
  // Text that does not compile leaves nil; calling it then raises the error.
  CallWithTraceback(1, 1);
  if (nArgs > 0) lua_insert(state_, -nArgs - 1);
  return CallWithTraceback(nArgs, nResults);
}

bool KAMOLuaState::ReportErrorStatus(RKVfsFile* file, int status) {
  if (status == 0) return false;
  if (const char* message = lua_tostring(state_, -1)) kamo_fprintf(file, "-- %s\n", message);
  lua_pop(state_, 1);
  return true;
}

// Finding a level costs time in proportion to its depth, and a runaway
// recursion leaves tens of thousands: the deepest is searched for by halves.
int KAMOLuaState::DeepestLevel(int known) const {
  lua_Debug probe;
  int low = known;  // a level that exists
  int high = known + 1;
  while (lua_getstack(state_, high, &probe)) {
    low = high;
    high = high * 2;
  }
  while (high - low > 1) {  // low exists, high does not
    int middle = low + (high - low) / 2;
    if (lua_getstack(state_, middle, &probe)) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return low;
}

std::string KAMOLuaState::BuildStackTrace(int level) const {
  constexpr int kLeadingFrames = 12;
  constexpr int kTrailingFrames = 10;
  std::string text = "stack traceback:";
  lua_Debug ar;
  bool skippingSettled = false;
  while (lua_getstack(state_, level, &ar)) {
    if (level == kLeadingFrames && !skippingSettled) {
      skippingSettled = true;
      lua_Debug probe;
      if (lua_getstack(state_, kLeadingFrames + kTrailingFrames + 1, &probe)) {
        text += "\n\t...";
        level = DeepestLevel(kLeadingFrames + kTrailingFrames + 1) - kTrailingFrames + 1;
        continue;
      }
    }
    lua_getinfo(state_, "Snl", &ar);
    text += "\n\t";
    text += ar.short_src;
    if (ar.currentline > 0) text += ":" + std::to_string(ar.currentline);
    if (ar.name && *ar.namewhat) {
      text += " in function '";
      text += ar.name;
      text += "'";
    } else if (*ar.what == 'm') {
      text += " in main chunk";
    } else if (*ar.what == 'C' || *ar.what == 't') {
      text += " ?";
    } else {
      text += " in function <";
      text += ar.short_src;
      text += ":" + std::to_string(ar.linedefined) + ">";
    }
    ++level;
  }
  text += "\n";
  return text;
}

void KAMOLuaState::WriteStackTrace(RKVfsFile* file, int level) const {
  std::string text = BuildStackTrace(level);
  rk_fwrite(text.data(), 1, text.size(), file ? file : rk_stdout);
}

namespace {

// The string at index, or null when the value is no string, is empty or is
// too long for a stream.
const char* filterInput(lua_State* L, int index, uint32_t& length) {
  if (lua_type(L, index) != LUA_TSTRING) return nullptr;
  size_t size = 0;
  const char* text = lua_tolstring(L, index, &size);
  if (size == 0 || size > UINT32_MAX) return nullptr;
  length = static_cast<uint32_t>(size);
  return text;
}

void pushStreamBytes(lua_State* L, RKMemStream& stream) {
  std::string bytes(stream.GetLength(), '\0');
  stream.SetCursor(0);
  bytes.resize(stream.ReadBytes(&bytes[0], static_cast<uint32_t>(bytes.size())));
  lua_pushlstring(L, bytes.data(), bytes.size());
}

}  // namespace

bool KAMOLuaState::PushDecoded(int index, RKStreamReader& decoder) {
  uint32_t length = 0;
  const char* text = filterInput(state_, index, length);
  if (!text) return false;
  RKByteStream source;  // only read, never written
  source.SetBuffer(const_cast<char*>(text), length, length);
  RKMemStream decoded;
  if (decoder.Open(&source)) {
    decoded.WriteStream(decoder);
    decoder.Close();
  }
  pushStreamBytes(state_, decoded);
  return true;
}

bool KAMOLuaState::PushEncoded(int index, RKStreamWriter& encoder) {
  uint32_t length = 0;
  const char* text = filterInput(state_, index, length);
  if (!text) return false;
  RKMemStream encoded;
  if (encoder.Open(&encoded)) {
    encoder.WriteBytes(text, length);
    encoder.Close();  // writes what the encoder still holds
  }
  pushStreamBytes(state_, encoded);
  return true;
}

bool KAMOLuaState::PushHexDecoded(int index) {
  RKHexReader decoder;
  return PushDecoded(index, decoder);
}

bool KAMOLuaState::PushHexEncoded(int index) {
  RKHexWriter encoder;
  return PushEncoded(index, encoder);
}

bool KAMOLuaState::PushBase64Decoded(int index) {
  RKBase64Reader decoder;
  return PushDecoded(index, decoder);
}

bool KAMOLuaState::PushBase64Encoded(int index) {
  RKBase64Writer encoder;
  return PushEncoded(index, encoder);
}

bool KAMOLuaState::PushInflated(int index, int windowBits) {
  RKDeflateReader decoder;
  decoder.SetWindowBits(windowBits);
  return PushDecoded(index, decoder);
}

bool KAMOLuaState::PushDeflated(int index, int level, int windowBits) {
  RKDeflateWriter encoder;
  encoder.SetLevel(level);
  encoder.SetWindowBits(windowBits);
  return PushEncoded(index, encoder);
}
