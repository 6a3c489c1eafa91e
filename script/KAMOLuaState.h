// KAMOLuaState, the engine's view of a Lua state, and the prologue macros
// of script functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <lua.hpp>
#include <string>

#include "script/RTTIBase.h"
#include "util/RKBox.h"
#include "util/RKColorVec.h"
#include "util/RKMetaRect.h"

class KAMOLuaObject;
class KAMOLuaRef;
class RKStreamReader;
class RKStreamWriter;
struct RKVfsFile;

// The thin wrapper through which engine code works on a script stack: typed
// getters with defaults, pushers, the argument check of script-callable
// functions, protected calls and traceback texts.
class KAMOLuaState {
 public:
  KAMOLuaState() = default;
  KAMOLuaState(lua_State* state) : state_(state) {}  // NOLINT: wraps freely
  virtual ~KAMOLuaState() = default;

  lua_State* Get() const { return state_; }
  operator lua_State*() const { return state_; }
  bool IsValid() const { return state_ != nullptr; }

  // Stack and tables.
  int ToAbsoluteIndex(int index) const;
  int StackTop() const { return lua_gettop(state_); }
  void SetStackTop(int index) {
    checkedNumbers_ = 0;
    lua_settop(state_, index);
  }
  void PopValues(int n) {
    checkedNumbers_ = 0;
    lua_settop(state_, -n - 1);
  }
  void PushCopyOf(int index) { lua_pushvalue(state_, index); }
  void PushField(int index, const char* key) { lua_getfield(state_, index, key); }
  void PushIndexedField(int index, int n);
  bool PushFieldIfType(int index, const char* key, int type);
  bool PushIndexedFieldIfType(int index, int n, int type);
  bool HasType(int index, int type) const { return lua_type(state_, index) == type; }
  bool HoldsTableOrUserdata(int index) const;
  static const char* TypeNameOf(int type);
  // Walks a table: BeginTableWalk pushes three values; each successful
  // StepTableWalk leaves key, key copy and value; the end leaves nothing.
  int BeginTableWalk(int index);
  bool StepTableWalk(int tableIndex);
  void PushShallowCopy(int index);

  // Pushers.
  void PushNil() { lua_pushnil(state_); }
  void PushBoolean(bool value) { lua_pushboolean(state_, value ? 1 : 0); }
  void PushCString(const char* text) { lua_pushstring(state_, text); }
  void PushString(const std::string& text) { lua_pushlstring(state_, text.data(), text.size()); }
  void PushDouble(double value) { lua_pushnumber(state_, value); }
  void PushFloat(float value) { lua_pushnumber(state_, value); }
  void PushInt(int32_t value) { lua_pushnumber(state_, value); }
  void PushU16(uint16_t value) { lua_pushnumber(state_, value); }
  void PushU32(uint32_t value) { lua_pushnumber(state_, value); }
  void PushU64(uint64_t value) { lua_pushnumber(state_, static_cast<double>(value)); }
  void PushLightUserdata(void* pointer) { lua_pushlightuserdata(state_, pointer); }
  void PushCFunction(lua_CFunction function) { lua_pushcfunction(state_, function); }
  void PushObjectOrNil(KAMOLuaObject* object);
  void PushLuaRef(KAMOLuaRef& ref);
  // A new userdata holding the pointer, marked as the engine's own: a tag
  // follows the pointer, the block's address (as scripts see it) mixed with
  // a random key. A pointer is only ever read from a block whose tag matches.
  // An environment can be given to any userdata, and a freed block can come
  // back as another library's, so neither proves anything; but the engine
  // gives scripts no way to read or write a userdata's bytes (the FFI, which
  // can do anything, aside), and the runtime's allocator clears the tag of
  // every block of this size that a state frees.
  void PushPointerUserdata(void* pointer);
  static constexpr size_t kEngineUserdataSize = 2 * sizeof(void*);
  // Picks the key of the tags, once per process.
  static void ChooseUserdataKey();

  // Getters: the default unless the value has exactly the required type.
  bool GetBoolean(int index, bool fallback) const;
  const char* GetCString(int index, const char* fallback) const;
  // The whole string, zero bytes included.
  std::string GetString(int index, const char* fallback) const;
  // A file name a script gave: the string at index, or fallback when there
  // is none. A name holding a zero byte would name another file once cut at
  // it: it is refused with a logged message showing it, and the result is
  // null. Every script function that takes a file name reads it here.
  const char* GetPath(int index, const char* fallback);
  double GetDouble(int index, double fallback) const {
    double value;
    return NumberAt(index, value) ? value : fallback;
  }
  float GetFloat(int index, float fallback) const {
    double value;
    return NumberAt(index, value) ? static_cast<float>(value) : fallback;
  }
  // Six numbers from index: x min, y min, z min, x max, y max, z max (0 for
  // any that is not a number).
  RKBox GetBoxArgs(int index) const;
  // Four numbers from index: x0, y0, x1, y1 as given (0 for any that is not
  // a number).
  RKMetaRect<float> GetRectArgs(int index) const;
  // Four numbers from index, each that is not a number its default; packed:
  // RGBA bytes, red lowest.
  RKColorVec GetColorArgs(int index, float r, float g, float b, float a) const;
  uint32_t GetPackedColorArgs(int index, float r, float g, float b, float a) const;
  int8_t GetS8(int index, int8_t fallback) const;
  int16_t GetS16(int index, int16_t fallback) const;
  int32_t GetInt(int index, int32_t fallback) const;
  uint8_t GetU8(int index, uint8_t fallback) const;
  uint16_t GetU16(int index, uint16_t fallback) const;
  uint32_t GetU32(int index, uint32_t fallback) const;
  int64_t GetInt64(int index, int64_t fallback) const;
  void* GetLightUserdata(int index, void* fallback) const;
  std::string GetFieldString(int index, const char* key, const char* fallback);
  // Typed field readers for the table at index; the stack is left as it was.
  double GetFieldDouble(int index, const char* key, double fallback);
  uint32_t GetFieldU32(int index, const char* key, uint32_t fallback);
  bool GetFieldBoolean(int index, const char* key, bool fallback);
  // Sets number (or string) fields of the table on top of the stack:
  //   state.SetFields({{"EVENT_STOP", EVENT_STOP}, {"LOOP", LOOP}});
  struct NumberField {
    template <typename Number>
    NumberField(const char* fieldName, Number number) : name(fieldName), value(static_cast<double>(number)) {}
    const char* name;
    double value;
  };
  struct StringField {
    const char* name;
    const char* value;
  };
  void SetFields(std::initializer_list<NumberField> fields);
  void SetStringFields(std::initializer_list<StringField> fields);

  // The pointer in a userdata the engine made; null for any other value,
  // including userdata of other libraries (file handles and the like).
  void* GetUserdataPointer(int index) const;
  bool IsEngineUserdata(int index) const;
  // The block (as lua_touserdata gives it) of the userdata at index when the
  // engine made it; null for another library's and for any other value.
  void* EngineBlockOfUserdata(int index) const;
  // The engine object at index, cast to T; a failed cast is logged when asked.
  KAMOLuaObject* GetBoundObject(int index, bool report);
  template <typename T>
  T* GetObject(int index, bool report);
  void ReportBadCast(int index, const char* className);

  // The argument check: letters B, C, F, L, N, S, T, U; the optional b, f, n and u
  // also accept nil or a missing value; anything else accepts any value.
  // Logs the first mismatch when asked.
  bool VerifyParamTypes(int index, const char* signature, bool report);
  // The check every script-callable function makes, while checking is on.
  // The numbers it sees are read later without asking for their type again.
  bool CheckParams(const char* signature);
  // The method prologue: the signature check, then argument 1 cast to T;
  // null, with the reason logged where the check or the cast failed, for
  // anything else. An engine userdata at argument 1 needs no look at its
  // type, also where the signature asks for one.
  template <typename T>
  T* GetSelf(const char* signature);

  // Strings through stream filters: the string at index, converted, is
  // pushed and the result is true; a non-string or empty value pushes nothing
  // and gives false. Bytes of any value, zero included, pass unchanged.
  bool PushHexDecoded(int index);
  bool PushHexEncoded(int index);
  bool PushBase64Decoded(int index);
  bool PushBase64Encoded(int index);
  // zlib window bits: -15 is raw deflate, 15 the zlib format, 31 gzip.
  bool PushInflated(int index, int windowBits);
  bool PushDeflated(int index, int level, int windowBits);

  // Calls and reports.
  int CallWithTraceback(int nArgs, int nResults);
  int LoadStringAndCall(const char* bytes, size_t length, int nArgs, int nResults);
  bool ReportErrorStatus(RKVfsFile* file, int status);
  std::string BuildStackTrace(int level) const;
  void WriteStackTrace(RKVfsFile* file, int level) const;

 protected:
  lua_State* state_ = nullptr;
  // Bit i: the signature check found a number at argument i.
  uint32_t checkedNumbers_ = 0;

 private:
  // Whether checking is on and every letter matches, from the letter at
  // from on (those before it the caller has checked).
  bool CheckSignature(const char* signature, int from);
  // Argument 1 as an engine object, after the signature check.
  RTTIBase* CheckParamsAndSelf(const char* signature);
  // The number at index, if there is one. A position where the signature
  // check saw a number takes one call: lua_tonumber gives 0 for whatever is
  // not a number, so only a 0 has its type read, in case the function has
  // changed its stack since the check.
  bool NumberAt(int index, double& value) const {
    if (static_cast<unsigned>(index) < 32 && (checkedNumbers_ >> index & 1u)) {
      value = lua_tonumber(state_, index);
      return value != 0 || lua_type(state_, index) == LUA_TNUMBER;
    }
    if (lua_type(state_, index) != LUA_TNUMBER) return false;
    value = lua_tonumber(state_, index);
    return true;
  }
  // Whether the block of a (full or light) userdata at index is the
  // engine's: of its size (a light one has none), with its tag.
  bool IsEngineBlock(int index, const void* block) const {
    return lua_objlen(state_, index) == kEngineUserdataSize && static_cast<const uintptr_t*>(block)[1] == TagOf(block);
  }
  // Never 0, so a cleared tag matches no block. One key serves every state
  // of the process: the block's address tells blocks apart.
  static uintptr_t TagOf(const void* block) {
    return ((reinterpret_cast<uintptr_t>(block) ^ userdataKey_) * 0x9E3779B97F4A7C15ull) | 1u;
  }
  static inline uintptr_t userdataKey_ = 0;
  bool PushDecoded(int index, RKStreamReader& decoder);
  // The deepest stack level there is, given one that exists.
  int DeepestLevel(int known) const;
  bool PushEncoded(int index, RKStreamWriter& encoder);
};

// Whether the string at index holds a zero byte; such a file name is logged
// as refused, showing the zero bytes as "\0". For the functions that stand in
// for the standard library's, which answer in its way.
bool kamo_path_refused(lua_State* L, int index);

// True while a script error raised under CallWithTraceback unwinds through
// native frames, until the engine's next script call ends or a protected call
// has caught it.
bool kamo_script_error_unwinding();
// How many script errors have begun to unwind through native frames: a scope
// that began before the latest one may be in its way.
uint32_t kamo_script_errors_raised();
// For protected calls made outside CallWithTraceback (the resume of a script
// thread): the error they caught is no longer unwinding.
void kamo_script_error_caught();
// Raises the value on top of L from native code, as an error that unwinds
// through native frames to the enclosing protected call.
void kamo_script_error_raise(lua_State* L);
// Script errors reported while a context shut down, for the exit status.
uint32_t kamo_script_errors_at_shutdown();

// A state whose stack top is put back where it was when it goes out of scope.
// A script error unwinding through the scope leaves the stack alone: the
// protected call that catches it restores the stack itself and must still
// find the error value on top. An error that a script's own pcall caught
// before the scope began is none of its business.
class KAMOScopedLuaState : public KAMOLuaState {
 public:
  explicit KAMOScopedLuaState(lua_State* state)
      : KAMOLuaState(state), savedTop_(state ? lua_gettop(state) : 0), errorsRaised_(kamo_script_errors_raised()) {}
  KAMOScopedLuaState(KAMOScopedLuaState&& other) noexcept
      : KAMOLuaState(other.state_), savedTop_(other.savedTop_), errorsRaised_(other.errorsRaised_) {
    other.state_ = nullptr;
  }
  ~KAMOScopedLuaState() override {
    bool unwinding = kamo_script_error_unwinding() && kamo_script_errors_raised() != errorsRaised_;
    if (state_ && lua_gettop(state_) != savedTop_ && !unwinding) lua_settop(state_, savedTop_);
  }
  KAMOScopedLuaState(const KAMOScopedLuaState&) = delete;
  KAMOScopedLuaState& operator=(const KAMOScopedLuaState&) = delete;

 private:
  int savedTop_;
  uint32_t errorsRaised_;
};

template <typename T>
T* KAMOLuaState::GetObject(int index, bool report) {
  void* block = EngineBlockOfUserdata(index);
  if (!block) {
    if (report && lua_type(state_, index) == LUA_TUSERDATA) ReportBadCast(index, "userdata");
    return nullptr;
  }
  auto* base = *static_cast<RTTIBase**>(block);
  if (!base) return nullptr;
  T* object = RTTIBase::CastTo<T>(base);
  if (!object && report) ReportBadCast(index, base->ClassName());
  return object;
}

template <typename T>
T* KAMOLuaState::GetSelf(const char* signature) {
  RTTIBase* base = CheckParamsAndSelf(signature);
  if (!base) return nullptr;
  T* object = RTTIBase::CastTo<T>(base);
  if (!object) ReportBadCast(1, base->ClassName());
  return object;
}

// The prologue of every script-callable function. For a method on an
// instance of T: checks the signature (while checking is on), then casts
// argument 1 to T; on failure the function returns no results.
//   static int _setValue(lua_State* L) {
//     KAMO_LUA_SETUP(KAMOExample, "UN")
//     self->value = state.GetFloat(2, 0.0f);
//     return 0;
//   }
#define KAMO_LUA_SETUP(Type, signature)        \
  KAMOLuaState state(L);                       \
  Type* self = state.GetSelf<Type>(signature); \
  if (!self) return 0;

// The same for class functions, which take no self.
#define KAMO_LUA_SETUP_CLASS(signature) \
  KAMOLuaState state(L);                \
  if (!state.CheckParams(signature)) return 0;

// The same for the class functions of a singleton class: the signature starts
// at argument 1, and self is the context's singleton (no results without one).
//   static int _setStep(lua_State* L) {
//     KAMO_LUA_SETUP_SINGLETON(KAMOExample, "N")
//     self->SetStep(state.GetDouble(1, 0.0));
//     return 0;
//   }
#define KAMO_LUA_SETUP_SINGLETON(Type, signature) \
  KAMOLuaState state(L);                          \
  if (!state.CheckParams(signature)) return 0;    \
  Type* self = Type::Get();                       \
  if (!self) return 0;
