#include "script/KAMODeserializer.h"

#include <luajit.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <unordered_set>

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaRuntime.h"
#include "util/RKVfs.h"

namespace {

// A written chunk takes far fewer steps than it has bytes; a bound on the
// steps stops crafted chunks that loop forever. Native work done for the
// chunk counts as steps too.
constexpr long kBaseSteps = 1000000;
constexpr long kStepsPerByte = 32;
constexpr int kStepsPerCheck = 100;
// Some single steps take time in proportion to the strings they touch (a
// comparison of two long strings): a bound on the time stops those. A written
// chunk loads many times faster than this.
constexpr double kBaseSeconds = 2.0;
constexpr double kBytesPerSecond = 128 * 1024;
// The memory a load may take on top of what is in use when it starts.
constexpr size_t kBaseMemory = 256u << 20;
constexpr size_t kMemoryPerByte = 4;
constexpr size_t kMaxFileSize = 256u << 20;

const char* const kRunsTooLong = "the chunk runs too long for serialized data";

// A value of each type whose metatable all values of that type share.
void pushSharedMetatableOwner(lua_State* L, int type) {
  switch (type) {
    case LUA_TNIL:
      lua_pushnil(L);
      break;
    case LUA_TBOOLEAN:
      lua_pushboolean(L, 0);
      break;
    case LUA_TLIGHTUSERDATA:
      lua_pushlightuserdata(L, nullptr);
      break;
    case LUA_TNUMBER:
      lua_pushnumber(L, 0);
      break;
    case LUA_TSTRING:
      lua_pushliteral(L, "");
      break;
    case LUA_TFUNCTION:
      lua_pushcfunction(L, &lua_gettop);
      break;
    default:
      lua_pushthread(L);
      break;
  }
}

constexpr int kSharedMetatableTypes[] = {LUA_TNIL,    LUA_TBOOLEAN,  LUA_TLIGHTUSERDATA, LUA_TNUMBER,
                                         LUA_TSTRING, LUA_TFUNCTION, LUA_TTHREAD};
constexpr int kSharedMetatableCount = sizeof kSharedMetatableTypes / sizeof kSharedMetatableTypes[0];

void logLoadFailure(const char* name, const std::string& why) {
  kamo_log(nullptr, KAMODeserializer_LoadFailed_SS, name, why.c_str());
}

}  // namespace

// What holds while a chunk runs as data, undone on every way out: values
// other than tables and userdata have no metatables (so strings have no
// methods), the collector rests, the memory in use has a limit, and a count
// hook bounds the steps and the time.
class KAMODeserializer::LoadBounds {
 public:
  LoadBounds(lua_State* L, size_t length);
  ~LoadBounds();
  LoadBounds(const LoadBounds&) = delete;
  LoadBounds& operator=(const LoadBounds&) = delete;

  // False when the bounds could not be set up (inside a finalizer).
  bool IsActive() const { return active_; }
  // The bounds of the chunk running now, or null.
  static LoadBounds* Current() { return current_; }
  // Counts native work as steps; false once the steps or the time are spent.
  bool Charge(long steps);
  // Why a run that failed with the status failed.
  std::string Explain(int status, const char* message) const;

 private:
  static void OnCount(lua_State* L, lua_Debug*);
  static int SwapMetatables(lua_State* L);

  lua_State* state_;
  bool active_ = false;
  bool restoring_ = false;
  int metatables_[kSharedMetatableCount];  // registry references, LUA_NOREF for none
  bool collecting_ = false;
  KAMOLuaRuntime* runtime_ = nullptr;
  size_t previousLimit_ = 0;
  size_t memoryBound_ = 0;
  lua_Hook hook_;
  int hookMask_;
  int hookCount_;
  long stepsLeft_;
  std::chrono::steady_clock::time_point deadline_;
  LoadBounds* outer_ = current_;
  static LoadBounds* current_;
};

KAMODeserializer::LoadBounds* KAMODeserializer::LoadBounds::current_ = nullptr;

KAMODeserializer::LoadBounds::LoadBounds(lua_State* L, size_t length)
    : state_(L), hook_(lua_gethook(L)), hookMask_(lua_gethookmask(L)), hookCount_(lua_gethookcount(L)) {
  long bytes = static_cast<long>(std::min<size_t>(length, INT_MAX / kStepsPerByte));
  stepsLeft_ = kBaseSteps + bytes * kStepsPerByte;
  deadline_ = std::chrono::steady_clock::now() +
              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                  std::chrono::duration<double>(kBaseSeconds + static_cast<double>(length) / kBytesPerSecond));
  for (int i = 0; i < kSharedMetatableCount; ++i) {
    pushSharedMetatableOwner(L, kSharedMetatableTypes[i]);
    metatables_[i] = lua_getmetatable(L, -1) ? luaL_ref(L, LUA_REGISTRYINDEX) : LUA_NOREF;
    lua_pop(L, 1);
  }
  // Taking metatables away fails inside a finalizer; then nothing is loaded.
  if (lua_cpcall(L, &SwapMetatables, this) != 0) {
    lua_pop(L, 1);
    restoring_ = true;
    if (lua_cpcall(L, &SwapMetatables, this) != 0) lua_pop(L, 1);
    return;
  }
  active_ = true;
  current_ = this;
  collecting_ = lua_gc(L, LUA_GCISRUNNING, 0) != 0;
  lua_gc(L, LUA_GCSTOP, 0);
  runtime_ = KAMOLuaRuntime::Get();
  if (runtime_) {
    previousLimit_ = runtime_->GetMemoryLimit();
    memoryBound_ = kBaseMemory + std::min(length, kMaxFileSize) * kMemoryPerByte;
    size_t limit = runtime_->GetBytesInUse() + memoryBound_;
    runtime_->SetMemoryLimit(previousLimit_ ? std::min(previousLimit_, limit) : limit);
  }
  lua_sethook(L, &OnCount, LUA_MASKCOUNT, kStepsPerCheck);
}

KAMODeserializer::LoadBounds::~LoadBounds() {
  lua_State* L = state_;
  if (active_) {
    lua_sethook(L, hook_, hookMask_, hookCount_);
    if (runtime_) runtime_->SetMemoryLimit(previousLimit_);
    if (collecting_) lua_gc(L, LUA_GCRESTART, 0);
    current_ = outer_;
    restoring_ = true;
    if (lua_cpcall(L, &SwapMetatables, this) != 0) lua_pop(L, 1);
  }
  for (int ref : metatables_) luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

// (bounds as light userdata): takes the shared metatables away, or puts
// them back once restoring. Setting one can raise an error, hence the
// protected call. Not a script function (no prologue): only lua_cpcall runs it.
int KAMODeserializer::LoadBounds::SwapMetatables(lua_State* L) {
  auto* bounds = static_cast<LoadBounds*>(lua_touserdata(L, 1));
  bool restore = bounds->restoring_;
  for (int i = 0; i < kSharedMetatableCount; ++i) {
    if (bounds->metatables_[i] == LUA_NOREF) continue;
    pushSharedMetatableOwner(L, kSharedMetatableTypes[i]);
    if (restore) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, bounds->metatables_[i]);
    } else {
      lua_pushnil(L);
    }
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
  }
  return 0;
}

bool KAMODeserializer::LoadBounds::Charge(long steps) {
  stepsLeft_ -= steps;
  if (stepsLeft_ >= 0 && std::chrono::steady_clock::now() <= deadline_) return true;
  stepsLeft_ = -1;
  return false;
}

void KAMODeserializer::LoadBounds::OnCount(lua_State* L, lua_Debug*) {
  if (current_ && !current_->Charge(kStepsPerCheck)) luaL_error(L, "%s", kRunsTooLong);
}

std::string KAMODeserializer::LoadBounds::Explain(int status, const char* message) const {
  if (status == LUA_ERRMEM) {
    return "the data needs more memory than a load may take (" + std::to_string(memoryBound_ >> 20) + " MiB)";
  }
  return message ? message : "the chunk raised an error";
}

void KAMODeserializer::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"deserializeFromFile", &_deserializeFromFile},
      {"deserializeFromString", &_deserializeFromString},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

void KAMODeserializer::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOSerializerBase::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"initObject", &_initObject},
      {"registerObjectID", &_registerObjectID},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

int KAMODeserializer::LoadChunk(KAMOLuaState& state, const char* text, size_t length, const char* name) {
  int top = state.StackTop();
  auto* reader = new KAMODeserializer();
  reader->PushUserdata(state);  // the chunk's closures hold it; collected with them
  int self = top + 1;
  std::string failure;
  if (!reader->HasFileHeader(text, length)) {
    failure = std::string("the first line is not \"") + reader->GetFileHeader() + "\"";
  } else if (!reader->HasFileTrailer(text, length)) {
    failure = std::string("the data is cut off (no \"") + reader->GetFileTrailer() + "\" line at the end)";
  } else {
    int results = reader->RunChunk(state, self, text, length, name, failure);
    if (results >= 0) {
      lua_remove(state, self);
      return results;
    }
  }
  logLoadFailure(name, failure);
  state.SetStackTop(top);
  return -1;
}

int KAMODeserializer::LoadFile(KAMOLuaState& state, const char* path) {
  RKVfsFile* file = rk_fopen(path, "rb");
  if (!file) {
    logLoadFailure(path, "the file cannot be opened");
    return -1;
  }
  std::string text;
  char piece[16384];
  size_t got;
  while (text.size() <= kMaxFileSize && (got = rk_fread(piece, 1, sizeof piece, file)) > 0) text.append(piece, got);
  rk_fclose(file);
  if (text.size() > kMaxFileSize) {
    logLoadFailure(path, "the file is too large");
    return -1;
  }
  return LoadChunk(state, text.data(), text.size(), path);
}

bool KAMODeserializer::HasFileHeader(const char* text, size_t length) const {
  const char* header = GetFileHeader();
  size_t size = std::strlen(header);
  if (length < size || std::memcmp(text, header, size) != 0) return false;
  return length == size || text[size] == '\n' || (text[size] == '\r' && length > size + 1 && text[size + 1] == '\n');
}

bool KAMODeserializer::HasFileTrailer(const char* text, size_t length) const {
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) --length;
  std::string trailer = std::string("\n") + GetFileTrailer();
  return length >= trailer.size() && std::memcmp(text + length - trailer.size(), trailer.data(), trailer.size()) == 0;
}

// Compiles and runs the chunk within its bounds; on success leaves its
// results above the reader at index self and returns their count.
int KAMODeserializer::RunChunk(KAMOLuaState& state, int self, const char* text, size_t length, const char* name,
                               std::string& failure) {
  PushEnvironment(state, self);
  PushReaderProxy(state, self);
  int chunk = self + 3;
  int status;
  {
    LoadBounds bounds(state, length);
    if (!bounds.IsActive()) {
      failure = "data cannot be loaded while the collector finalizes objects";
      return -1;
    }
    status = luaL_loadbufferx(state, text, length, (std::string("=") + name).c_str(), "t");
    if (status == 0) {
      lua_pushvalue(state, self + 1);
      lua_setfenv(state, chunk);
      // Interpreted only, so the step bound holds inside loops as well.
      luaJIT_setmode(state, chunk, LUAJIT_MODE_ALLFUNC | LUAJIT_MODE_OFF);
      lua_pushvalue(state, self + 2);
      sandboxed_ = true;
      status = lua_pcall(state, 1, LUA_MULTRET, 0);
      sandboxed_ = false;
    }
    if (status != 0) failure = bounds.Explain(status, lua_tostring(state, -1));
  }
  if (status != 0) {
    RestoreInterfaces(state);
    return -1;
  }
  bool clean = HoldsOnlyData(state, chunk, state.StackTop(), true, failure);
  RestoreInterfaces(state);
  if (!clean) return -1;
  lua_remove(state, self + 1);  // the environment and the reader proxy
  lua_remove(state, self + 1);
  return state.StackTop() - self;
}

// The chunk's globals: the table it sets "serializer" in, and which looks up
// class names and nothing else.
void KAMODeserializer::PushEnvironment(KAMOLuaState& state, int self) {
  lua_newtable(state);
  lua_newtable(state);
  lua_pushvalue(state, self);
  lua_pushcclosure(state, &_resolveName, 1);
  lua_setfield(state, -2, "__index");
  lua_setmetatable(state, -2);
}

// What the chunk gets as its reader: only the two methods it calls.
void KAMODeserializer::PushReaderProxy(KAMOLuaState& state, int self) {
  const std::pair<const char*, lua_CFunction> methods[] = {{"initObject", &_initObject},
                                                           {"registerObjectID", &_registerObjectID}};
  lua_newtable(state);
  for (const auto& [name, method] : methods) {
    lua_pushvalue(state, self);
    lua_pushcfunction(state, method);
    lua_pushcclosure(state, &_sandboxMethod, 2);
    lua_setfield(state, -2, name);
  }
}

// A table whose new makes an instance of the factory class (or the class
// derived from one) that the global of that name holds; false, with nothing
// pushed, for any other name.
bool KAMODeserializer::PushClassProxy(KAMOLuaState& state, int self, const char* name) {
  int top = state.StackTop();
  lua_pushstring(state, name);
  lua_rawget(state, LUA_GLOBALSINDEX);
  int classTable = top + 1;
  if (!lua_istable(state, classTable)) {
    state.SetStackTop(top);
    return false;
  }
  lua_pushliteral(state, "getInterfaceTable");
  lua_rawget(state, classTable);
  lua_pushliteral(state, "new");
  lua_rawget(state, classTable);
  // Engine classes only (their functions are native): no script code runs.
  // A global that a script extension replaced under the class's own name
  // (the start-up script's font) stands for the engine class behind it.
  if (!lua_iscfunction(state, -2) || !lua_iscfunction(state, -1)) {
    state.SetStackTop(top);
    if (!PushNativeClassTable(state, name)) return false;
    lua_pushliteral(state, "getInterfaceTable");
    lua_rawget(state, classTable);
    lua_pushliteral(state, "new");
    lua_rawget(state, classTable);
    if (!lua_iscfunction(state, -2) || !lua_iscfunction(state, -1)) {
      state.SetStackTop(top);
      return false;
    }
  }
  lua_newtable(state);
  lua_pushvalue(state, self);
  lua_pushvalue(state, -3);
  lua_pushcclosure(state, &_sandboxNew, 2);
  lua_setfield(state, -2, "new");
  lua_replace(state, classTable);
  state.SetStackTop(classTable);
  return true;
}

// The class table of the registered factory class of that name, whatever
// its global holds now.
bool KAMODeserializer::PushNativeClassTable(KAMOLuaState& state, const char* name) {
  KAMOContextGlobals* globals = KAMOContextGlobals::Current();
  const int top = state.StackTop();
  for (uint32_t i = 0; globals && i < globals->Size(); ++i) {
    KAMOGlobalPair entry = (*globals)[i];
    auto* luaClass = entry.valid ? dynamic_cast<KAMOLuaClass*>(entry.global) : nullptr;
    if (!luaClass || luaClass->IsSingleton()) continue;
    luaClass->PushClassTable(state);
    if (lua_istable(state, -1)) {
      lua_pushliteral(state, "getClassName");
      lua_rawget(state, -2);
      if (lua_iscfunction(state, -1)) {
        lua_call(state, 0, 1);
        const char* className = lua_tostring(state, -1);
        if (className && std::strcmp(className, name) == 0) {
          lua_pop(state, 1);
          return true;
        }
      }
    }
    state.SetStackTop(top);
  }
  return false;
}

KAMOLuaObject* KAMODeserializer::FindSingleton(const char* name) {
  KAMOContextGlobals* globals = KAMOContextGlobals::Current();
  for (uint32_t i = 0; globals && i < globals->Size(); ++i) {
    KAMOGlobalPair entry = (*globals)[i];
    auto* object = entry.valid ? dynamic_cast<KAMOLuaObject*>(entry.global) : nullptr;
    if (object && std::strcmp(object->ClassName(), name) == 0 && object->IsSingletonObject()) return object;
  }
  return nullptr;
}

// The object at index shows no methods (and no way to its class) until
// RestoreInterfaces.
void KAMODeserializer::HideInterface(KAMOLuaState& state, int index) {
  KAMOLuaObject* object = state.GetBoundObject(index, false);
  if (!object) return;
  int top = state.StackTop();
  if (!object->PushMemberTable(state)) {
    state.SetStackTop(top);
    return;
  }
  createdObjects_.insert(object);
  CreatedObject& created = created_.emplace_back();
  created.userdata.Assign(state, index);
  if (lua_getmetatable(state, top + 1)) created.interface.Assign(state, -1);
  lua_pushnil(state);
  lua_setmetatable(state, top + 1);
  state.SetStackTop(top);
}

void KAMODeserializer::RestoreInterfaces(KAMOLuaState& state) {
  int top = state.StackTop();
  for (CreatedObject& created : created_) {
    created.userdata.PushTo(state);
    KAMOLuaObject* object = state.GetBoundObject(-1, false);
    if (object && object->PushMemberTable(state)) {
      created.interface.PushTo(state);
      lua_setmetatable(state, -2);
    }
    state.SetStackTop(top);
  }
  created_.clear();
  createdObjects_.clear();
}

// True when the values from first to last (and with created, the member
// tables of the objects the chunk made) reach nothing but data and engine
// objects. While a chunk runs, every value walked counts as a step.
bool KAMODeserializer::HoldsOnlyData(KAMOLuaState& state, int first, int last, bool created, std::string& failure) {
  int top = state.StackTop();
  LoadBounds* bounds = LoadBounds::Current();
  lua_newtable(state);  // tables still to walk
  int pending = top + 1;
  int pendingCount = 0;
  std::unordered_set<const void*> seen;
  auto visit = [&](int index) {
    if (bounds && !bounds->Charge(1)) {
      failure = kRunsTooLong;
      return false;
    }
    switch (lua_type(state, index)) {
      case LUA_TFUNCTION:
        failure = "the data holds a function";
        return false;
      case LUA_TTHREAD:
        failure = "the data holds a coroutine";
        return false;
      case LUA_TLIGHTUSERDATA:
        failure = "the data holds a light userdata";
        return false;
      case LUA_TUSERDATA:
        if (state.GetBoundObject(index, false)) return true;
        failure = "the data holds a userdata that is no engine object";
        return false;
      case LUA_TTABLE:
        if (seen.insert(lua_topointer(state, index)).second) {
          lua_pushvalue(state, index);
          lua_rawseti(state, pending, ++pendingCount);
        }
        return true;
      default:
        return true;
    }
  };
  bool clean = true;
  for (int i = first; clean && i <= last; ++i) clean = visit(i);
  for (auto it = created_.begin(); created && clean && it != created_.end(); ++it) {
    it->userdata.PushTo(state);
    KAMOLuaObject* object = state.GetBoundObject(-1, false);
    if (object && object->PushMemberTable(state)) clean = visit(-1);
    state.SetStackTop(pending);
  }
  while (clean && pendingCount > 0) {
    lua_rawgeti(state, pending, pendingCount);
    lua_pushnil(state);
    lua_rawseti(state, pending, pendingCount--);
    int table = state.StackTop();
    lua_pushnil(state);
    while (clean && lua_next(state, table)) {
      clean = visit(-2) && visit(-1);
      lua_pop(state, 1);
    }
    state.SetStackTop(pending);
  }
  state.SetStackTop(top);
  return clean;
}

// HoldsOnlyData for the values from first to last; otherwise pushes why,
// with where the running chunk is, for lua_error.
bool KAMODeserializer::IsData(KAMOLuaState& state, int first, int last) {
  std::string failure;
  if (HoldsOnlyData(state, first, last, false, failure)) return true;
  luaL_where(state, 1);
  lua_pushstring(state, failure.c_str());
  lua_concat(state, 2);
  return false;
}

// The reader behind a sandbox closure, while its chunk runs; null after.
// The sandbox functions below take it in place of a prologue: they are
// closures of one running chunk, not functions of a class, and stay silent.
KAMODeserializer* KAMODeserializer::SandboxReader(lua_State* L) {
  KAMOLuaState state(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  KAMODeserializer* reader = state.GetObject<KAMODeserializer>(-1, false);
  lua_pop(L, 1);
  return reader && reader->sandboxed_ ? reader : nullptr;
}

// __index of the chunk's globals (globals, name): a handle of a singleton or
// a proxy of a factory class; remembered in the globals.
int KAMODeserializer::_resolveName(lua_State* L) {
  KAMODeserializer* reader = SandboxReader(L);
  if (!reader || lua_type(L, 2) != LUA_TSTRING) return 0;
  KAMOLuaState state(L);
  lua_settop(L, 2);
  const char* name = lua_tostring(L, 2);
  lua_pushvalue(L, lua_upvalueindex(1));
  int self = 3;
  if (KAMOLuaObject* singleton = FindSingleton(name)) {
    // A handle without methods; binding the singleton would hand it to the
    // collector, which deletes what it collects.
    state.PushPointerUserdata(static_cast<RTTIBase*>(singleton));
  } else if (!reader->PushClassProxy(state, self, name)) {
    return 0;
  }
  lua_pushvalue(L, 2);
  lua_pushvalue(L, -2);
  lua_rawset(L, 1);
  return 1;
}

// new of a class proxy; upvalues: the reader, the class's own new.
int KAMODeserializer::_sandboxNew(lua_State* L) {
  KAMODeserializer* reader = SandboxReader(L);
  if (!reader) return 0;
  KAMOLuaState state(L);
  lua_settop(L, 0);
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_call(L, 0, 1);
  reader->HideInterface(state, 1);
  return 1;
}

// A method of the reader proxy; upvalues: the reader, the method.
int KAMODeserializer::_sandboxMethod(lua_State* L) {
  if (!SandboxReader(L)) return 0;
  if (lua_gettop(L) == 0) lua_pushnil(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_replace(L, 1);
  return lua_tocfunction(L, lua_upvalueindex(2))(L);
}

// deserializeFromFile(filename) -> the values the file's chunk returns
int KAMODeserializer::_deserializeFromFile(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("S")
  const char* path = state.GetPath(1, nullptr);
  return path ? std::max(0, LoadFile(state, path)) : 0;
}

// deserializeFromString(chunk) -> the values the chunk returns
int KAMODeserializer::_deserializeFromString(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("S")
  size_t length = 0;
  const char* text = lua_tolstring(L, 1, &length);
  return std::max(0, LoadChunk(state, text, length, "string"));
}

// initObject(object, members or nil, state): gives a declared object its
// member table, then its state. The state must be data, as must the members
// of an object a running chunk did not make itself (a singleton).
int KAMODeserializer::_initObject(lua_State* L) {
  KAMO_LUA_SETUP(KAMODeserializer, "UU*T")
  KAMOLuaObject* object = state.GetBoundObject(2, false);
  if (!object) return 0;
  lua_settop(L, 4);
  bool checkMembers = self->sandboxed_ && !self->createdObjects_.count(object);
  if (!self->IsData(state, checkMembers ? 3 : 4, 4)) return lua_error(L);
  if (lua_istable(L, 3)) object->ReplaceMemberTable(state, 3);
  lua_settop(L, 4);
  object->DeserializeState(state, *self);
  return 0;
}

// registerObjectID(object, id) -> object: records the object under the id
int KAMODeserializer::_registerObjectID(lua_State* L) {
  KAMO_LUA_SETUP(KAMODeserializer, "UU")
  self->RecordObject(state, 2, state.GetU32(3, 0));
  lua_settop(L, 2);
  return 1;
}
