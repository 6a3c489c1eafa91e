/*
 * Owns the script state and the services every script object relies on. OpenState installs an
 * allocation hook that counts bytes and enforces the memory limit, a panic handler, and
 * CallNative, which LuaJIT routes native calls through. It also adds a marker table, the measured
 * size of engine userdata, and the strong and weak ref tables. Script errors go first to an
 * optional script-supplied traceback function and then to standard error. The runtime also counts
 * live script objects, keeps an optional per-class histogram, and records allocation traces that
 * WriteLeakReport groups and traces back to paths from the globals.
 */
#include "script/KAMOLuaRuntime.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "script/KAMOLibraryScope.h"
#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaChunkLoader.h"
#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaFileLibrary.h"
#include "util/RKVfs.h"

KAMOLuaRuntime::~KAMOLuaRuntime() { CloseState(); }

KAMOLuaClass* KAMOLuaRuntime::GetClassObject() {
  return KAMOContextGlobals::Affirm<KAMOLuaSingletonClass<KAMOLuaRuntime>>();
}

void* KAMOLuaRuntime::AllocHook(void* owner, void* block, size_t oldSize, size_t newSize) {
  KAMOLuaRuntime* runtime = Get();
  // Only an existing block has bytes to give back.
  size_t oldBytes = block ? oldSize : 0;  // for a new block, oldSize is a type tag
  if (newSize == 0) {
    // The byte count comes from the context's current runtime, which may be absent; the freed
    // block is still released.
    if (runtime) runtime->bytesInUse_ -= oldBytes;
    // A userdata's bytes end its block, the tag last. The state's own
    // runtime clears it, also while no context is current.
    auto* stateRuntime = static_cast<KAMOLuaRuntime*>(owner);
    // A block whose size equals the measured engine userdata allocation is taken as an engine
    // userdata. For example, with 48 bytes and 8-byte words, word 5 (the tag) is zeroed, so the
    // freed memory no longer carries it.
    if (oldBytes != 0 && oldBytes == stateRuntime->engineUserdataAllocation_) {
      static_cast<uintptr_t*>(block)[oldBytes / sizeof(uintptr_t) - 1] = 0;
    }
    rk_free(block);
    return nullptr;
  }
  // Only growth can fail: the script engine counts on shrinking in place.
  if (runtime && runtime->memoryLimit_ && newSize > oldBytes &&
      newSize - oldBytes > runtime->memoryLimit_ - std::min(runtime->memoryLimit_, runtime->bytesInUse_)) {
    return nullptr;
  }
  void* result = rk_realloc(block, newSize);
  if (runtime && result) {
    if (runtime->allocationLogging_) rk_fprintf(rk_stdout, "Lua alloc: %d\n", static_cast<int>(newSize));
    // On a shrink, newSize - oldBytes wraps as an unsigned value, and adding it still lowers the
    // count by the right amount.
    runtime->bytesInUse_ += newSize - oldBytes;
  }
  return result;
}

// Not a script function but the state's panic handler: nothing is left to
// report to, so no prologue.
int KAMOLuaRuntime::OnPanic(lua_State* L) {
  rk_fflush(rk_stdout);
  KAMOLuaState(L).WriteStackTrace(rk_stderr, 1);
  // The error value is on top; a value that is not text prints as "?".
  const char* message = lua_tostring(L, -1);
  rk_fprintf(rk_stderr, "PANIC: unprotected error in call to Lua API (%s)\n", message ? message : "?");
  rk_fflush(rk_stdout);
  rk_fflush(rk_stderr);
  return 0;
}

// Every native function scripts call runs through here. Memory that runs out
// inside one is logged as such and answered with nil, a failure the script
// can test for; any other exception goes on as before.
int KAMOLuaRuntime::CallNative(lua_State* L, lua_CFunction function) {
  const char* what = nullptr;
  try {
    // Only these two exception types are caught here; every other exception propagates to the
    // caller unchanged.
    return function(L);
  } catch (const std::bad_alloc&) {
    what = "not enough memory";
  } catch (const std::length_error&) {
    what = "a size beyond what can be allocated";
  }
  lua_Debug ar{};
  // Level 0 is the native function's own frame; its name is looked up there, with a generic
  // fallback when the engine knows none.
  const char* name = lua_getstack(L, 0, &ar) && lua_getinfo(L, "n", &ar) && ar.name ? ar.name : "a native function";
  kamo_log(nullptr, KAMOLuaRuntime_NativeOutOfMemory_SS, name, what);
  // Zero results means the script's call yields nil.
  return 0;
}

namespace {
// The error value at index as text, or null for a value that is no text.
const char* errorText(lua_State* L, int index) {
  int type = lua_type(L, index);
  // Only strings and numbers count as text; lua_tostring converts a number in place.
  return type == LUA_TSTRING || type == LUA_TNUMBER ? lua_tostring(L, index) : nullptr;
}
}  // namespace

void KAMOLuaRuntime::CallTracebackFunction(KAMOLuaState& state, int messageIndex, int threadIndex) {
  if (!HasTracebackFunction()) return;
  lua_State* L = state.Get();
  // Both indices are made absolute before anything is pushed. A threadIndex of 0 means no thread
  // is passed to the function.
  messageIndex = state.ToAbsoluteIndex(messageIndex);
  if (threadIndex != 0) threadIndex = state.ToAbsoluteIndex(threadIndex);
  // Four slots cover the function, the message, the thread and the error of a failed call.
  if (!lua_checkstack(L, 4) || !tracebackFunction_.PushTo(state)) return;
  lua_pushvalue(L, messageIndex);
  if (threadIndex != 0) lua_pushvalue(L, threadIndex);
  // If the script function itself fails, its error is dropped and the caller's default report that
  // follows stands in.
  if (lua_pcall(L, threadIndex != 0 ? 2 : 1, 0, 0) != 0) {
    lua_pop(L, 1);
    rk_fprintf(rk_stderr, "error in user supplied traceback func\n");
    rk_fprintf(rk_stderr, "falling back on default error handler:\n");
  }
}

// The traceback handler of protected calls: it runs while an error unwinds,
// so it takes any values and never logs a mismatch. Errors go to standard
// error, after what the script printed so far; the traceback starts below
// this handler's own frame, at the frame that raised.
int KAMOLuaRuntime::_traceback(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  const char* message = errorText(L, 1);
  if (KAMOLuaRuntime* runtime = Get()) runtime->CallTracebackFunction(state, 1);
  rk_fflush(rk_stdout);
  if (message) rk_fprintf(rk_stderr, "%s\n", message);
  std::string trace = KAMOLibraryScope::TraceOf(L, 1, state.BuildStackTrace(1));
  rk_fwrite(trace.data(), 1, trace.size(), rk_stderr);
  return 0;
}

void KAMOLuaRuntime::ReportThreadError(KAMOLuaState& state, lua_State* thread, int threadIndex) {
  // Taken as text first: converting a number in place needs no stack room.
  const char* text = errorText(thread, -1);
  // Copied into a string because lua_xmove takes the value off the thread's stack, after which the
  // text pointer can no longer be relied on.
  std::string message = text ? text : "";
  std::string trace = KAMOLibraryScope::TraceOf(thread, -1, KAMOLuaState(thread).BuildStackTrace(0));
  // Either way the error value leaves the thread's stack: it is moved to state for the traceback
  // function, or simply popped.
  if (lua_checkstack(state, 1)) {
    // Made absolute before lua_xmove pushes onto state.
    if (threadIndex != 0) threadIndex = state.ToAbsoluteIndex(threadIndex);
    lua_xmove(thread, state, 1);
    CallTracebackFunction(state, -1, threadIndex);
    lua_pop(state, 1);
  } else {
    lua_pop(thread, 1);
  }
  rk_fflush(rk_stdout);
  if (text) rk_fprintf(rk_stderr, "%s\n", message.c_str());
  rk_fwrite(trace.data(), 1, trace.size(), rk_stderr);
}

KAMOLuaState KAMOLuaRuntime::OpenState() {
  // Any earlier state is closed first, so one runtime has at most one main state.
  CloseState();
  lua_State* L = lua_newstate(&KAMOLuaRuntime::AllocHook, this);
  if (!L) return KAMOLuaState();
  lua_atpanic(L, &KAMOLuaRuntime::OnPanic);
  // The light userdata on top is the wrapper that WRAPCFUNC mode installs; native functions are
  // then called as CallNative(L, function).
  lua_pushlightuserdata(L, reinterpret_cast<void*>(&KAMOLuaRuntime::CallNative));
  luaJIT_setmode(L, -1, LUAJIT_MODE_WRAPCFUNC | LUAJIT_MODE_ON);
  lua_pop(L, 1);
  mainState_ = KAMOLuaState(L);
  KAMOLuaState::ChooseUserdataKey();
  lua_newtable(L);
  // Only the table's address is kept; the registry reference keeps the table alive so that address
  // stays valid.
  userdataMarker_ = lua_topointer(L, -1);
  userdataMarkerRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
  MeasureUserdataAllocation(L);
  // The ref tables are set up after mainState_, on that state, with fresh ids.
  strongRefs_.InitStrong(mainState_);
  weakRefs_.InitWeak(mainState_);
  return mainState_;
}

// The build was allowed on a LuaJIT whose trace compiler miscompiles
// pairs/next loops (cmake/LuaJITCheck.cmake): scripts run interpreted. Said
// once per process, whatever the number of states.
void KAMOLuaRuntime::TurnTraceCompilerOff(lua_State* L) {
  luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
  static bool warned = false;
  if (warned) return;
  warned = true;
  rk_fprintf(rk_stderr,
             "warning: this build's LuaJIT miscompiles pairs/next loops; the trace compiler is off "
             "(install libluajit2-5.1-dev and rebuild)\n");
}

void KAMOLuaRuntime::OpenStandardLibraries() {
  if (!mainState_.IsValid()) return;
  luaL_openlibs(mainState_);
#ifdef KAMO_LUAJIT_TRACES_FAULTY
  TurnTraceCompilerOff(mainState_);  // after the jit library, which turns it on
#endif
  // Scripts reach files through the virtual file layer, never the C runtime.
  KAMOLuaFileLibrary::Install(mainState_);
  KAMOLuaChunkLoader::Install(mainState_);
}

void KAMOLuaRuntime::MeasureUserdataAllocation(lua_State* L) {
  // The collector is stopped so that no collection changes bytesInUse_ between the two readings.
  // The difference is the block size the hook sees for an engine userdata. The hook counts bytes
  // only for the context's current runtime, so this measurement is right only while that runtime
  // is this one.
  lua_gc(L, LUA_GCSTOP, 0);
  size_t before = bytesInUse_;
  lua_newuserdata(L, KAMOLuaState::kEngineUserdataSize);
  engineUserdataAllocation_ = bytesInUse_ - before;
  lua_pop(L, 1);
  lua_gc(L, LUA_GCRESTART, 0);
}

bool KAMOLuaRuntime::PushUserdataMarker(KAMOLuaState& state) {
  // False once the state is closed.
  if (userdataMarkerRef_ == LUA_NOREF) return false;
  lua_rawgeti(state, LUA_REGISTRYINDEX, userdataMarkerRef_);
  return true;
}

void KAMOLuaRuntime::CollectAllGarbage() {
  if (!mainState_.IsValid()) return;
  // Full collections repeat until neither the byte count nor the live object count changes, since
  // each pass can free objects whose release makes more garbage.
  for (;;) {
    size_t bytes = bytesInUse_;
    uint32_t live = liveObjects_;
    lua_gc(mainState_, LUA_GCCOLLECT, 0);
    if (bytes == bytesInUse_ && live == liveObjects_) break;
  }
}

void KAMOLuaRuntime::CloseState() {
  if (!mainState_.IsValid()) return;
  lua_State* L = mainState_.Get();
  // mainState_ and the marker reference are cleared before lua_close, so releases that run during
  // the close see no valid state and skip script work.
  mainState_ = KAMOLuaState();
  userdataMarkerRef_ = LUA_NOREF;
  lua_close(L);
  userdataMarker_ = nullptr;
}

void KAMOLuaRuntime::OnContextShutdown() { CloseState(); }

void KAMOLuaRuntime::RegisterObject(KAMOLuaObject* object) {
  ++liveObjects_;
  // Every object is counted, but only objects registered while the histogram is on are tracked,
  // hence "tracking X of Y".
  if (histogramEnabled_) trackedObjects_.insert(object);
}

void KAMOLuaRuntime::DeregisterObject(KAMOLuaObject* object) {
  // Guarded so the count never drops below zero.
  if (liveObjects_) --liveObjects_;
  if (histogramEnabled_) trackedObjects_.erase(object);
}

void KAMOLuaRuntime::TrackObjectAllocation(KAMOLuaObject* object) {
  if (!object || !leakTracking_ || !mainState_.IsValid()) return;
  allocationTraces_[object] = mainState_.BuildStackTrace(1);
}

void KAMOLuaRuntime::ForgetObjectAllocation(KAMOLuaObject* object) { allocationTraces_.erase(object); }

void KAMOLuaRuntime::SetHistogramEnabled(bool enabled) {
  histogramEnabled_ = enabled;
  if (!enabled) trackedObjects_.clear();
}

namespace {
std::map<std::string, int> countByClass(const std::set<KAMOLuaObject*>& objects) {
  std::map<std::string, int> counts;
  for (KAMOLuaObject* object : objects) ++counts[object->ClassName()];
  return counts;
}
}  // namespace

void KAMOLuaRuntime::WriteHistogram(RKVfsFile* file) {
  if (!histogramEnabled_) return;
  int tracked = static_cast<int>(trackedObjects_.size());
  rk_fprintf(file, "tracking %d of %d allocated KAMOObjects\n", tracked, static_cast<int>(liveObjects_));
  for (const auto& [name, count] : countByClass(trackedObjects_)) {
    // The loop runs only when at least one object is tracked, so tracked is never 0 here.
    float share = static_cast<float>(count) / static_cast<float>(tracked) * 100.0f;
    rk_fprintf(file, "%-32.32s %d (%.2f%% of %d)\n", name.c_str(), count, static_cast<double>(share), tracked);
  }
}

void KAMOLuaRuntime::PushHistogram(KAMOLuaState& state) {
  if (!histogramEnabled_) {
    state.PushNil();
    return;
  }
  lua_newtable(state);
  for (const auto& [name, count] : countByClass(trackedObjects_)) {
    lua_pushinteger(state, count);
    lua_setfield(state, -2, name.c_str());
  }
}

bool KAMOLuaRuntime::IsPlainIdentifier(const char* text) {
  if (!text || !*text) return false;
  for (const char* c = text; *c; ++c) {
    // Digits are allowed in any position, so "1a" counts as plain; the cast keeps std::isalnum
    // defined for negative chars.
    if (!(std::isalnum(static_cast<unsigned char>(*c)) || *c == '_')) return false;
  }
  return true;
}

void KAMOLuaRuntime::WriteLeakReport(RKVfsFile* file) {
  CollectAllGarbage();
  std::map<std::string, std::vector<KAMOLuaObject*>> groups;
  // Objects with identical allocation traces form one group, reported together.
  for (const auto& [object, trace] : allocationTraces_) groups[trace].push_back(object);

  rk_fprintf(file, "-- BEGIN LUA OBJECT LEAKS --\n");
  for (const auto& [trace, objects] : groups) {
    // The class name shown for a group is that of its first object.
    rk_fprintf(file, "Allocation: %lu x %s\n", static_cast<unsigned long>(objects.size()),
               objects.front()->ClassName());
    for (KAMOLuaObject* object : objects) rk_fprintf(file, "\t%p\n", static_cast<void*>(object));
    if (mainState_.IsValid()) {
      KAMOScopedLuaState state = GetScopedState();
      lua_newtable(state);
      int visited = state.StackTop();
      lua_pushvalue(state, LUA_GLOBALSINDEX);
      // Each group gets its own visited table and searches afresh from the globals, reported as
      // "_G".
      FindReferences(state, visited, "_G", file, std::set<KAMOLuaObject*>(objects.begin(), objects.end()));
    }
    rk_fwrite(trace.data(), 1, trace.size(), file);
    rk_fprintf(file, "\n");
    rk_fflush(file);
  }
  rk_fprintf(file, "-- END LUA LEAKS --\n");
}

// Searches the value on top (and pops it) for references to the group's objects.
void KAMOLuaRuntime::FindReferences(KAMOLuaState& state, int visited, const std::string& path, RKVfsFile* file,
                                    const std::set<KAMOLuaObject*>& group) {
  lua_State* L = state.Get();
  int value = lua_gettop(L);
  int type = lua_type(L, value);
  // Only tables, functions and userdata can hold references; any other value is popped and
  // ignored.
  if (type != LUA_TTABLE && type != LUA_TFUNCTION && type != LUA_TUSERDATA) {
    lua_pop(L, 1);
    return;
  }
  lua_pushvalue(L, value);
  lua_rawget(L, visited);
  bool seen = !lua_isnil(L, -1);
  lua_pop(L, 1);
  // The visited table stops cycles and repeated paths: each value is searched once per group.
  if (seen) {
    lua_pop(L, 1);
    return;
  }
  lua_pushvalue(L, value);
  lua_pushboolean(L, 1);
  lua_rawset(L, visited);

  if (type == LUA_TTABLE) {
    lua_pushnil(L);
    // lua_next needs the key left on the stack; the recursive call pops only the value. Keys
    // themselves are not searched.
    while (lua_next(L, value)) {
      std::string childPath;
      if (lua_type(L, -2) == LUA_TSTRING) {
        const char* key = lua_tostring(L, -2);
        // Paths read like source code: _G.name for identifiers, _G["a b"] for other strings, and
        // tostring of the key in brackets for anything else.
        childPath = IsPlainIdentifier(key) ? path + "." + key : path + "[\"" + key + "\"]";
      } else {
        lua_getglobal(L, "tostring");
        // With tostring pushed, index -3 is the key.
        lua_pushvalue(L, -3);
        lua_call(L, 1, 1);
        const char* key = lua_tostring(L, -1);
        childPath = path + "[" + (key ? key : "?") + "]";
        lua_pop(L, 1);
      }
      FindReferences(state, visited, childPath, file, group);  // pops the value
    }
    if (lua_getmetatable(L, value)) FindReferences(state, visited, path + "~mt", file, group);
  } else if (type == LUA_TFUNCTION) {
    for (int n = 1;; ++n) {
      const char* name = lua_getupvalue(L, value, n);
      if (!name) break;
      // Upvalues are shown as (name) after the function's path.
      FindReferences(state, visited, path + "(" + name + ")", file, group);
    }
  } else {
    // Only engine userdata carry an object pointer; other userdata are searched through their
    // metatable alone.
    auto* base = state.IsEngineUserdata(value) ? static_cast<RTTIBase*>(state.GetUserdataPointer(value)) : nullptr;
    auto* object = base ? RTTIBase::CastTo<KAMOLuaObject>(base) : nullptr;
    if (object && group.count(object)) {
      rk_fprintf(file, "\tLua Ref: %s = %s <%p>\n", path.c_str(), object->ClassName(), static_cast<void*>(object));
    }
    if (lua_getmetatable(L, value)) FindReferences(state, visited, path + "~mt", file, group);
  }
  // Pops the searched value along with anything still left above it.
  lua_settop(L, value - 1);
}

int KAMOLuaRuntime::_debugCall(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  state.CallWithTraceback(0, 0);
  return 0;
}

int KAMOLuaRuntime::_nothing(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  return 0;
}

int KAMOLuaRuntime::_reportGC(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOLuaRuntime, "")
  self->SetReportingGC(state.GetBoolean(-1, false));
  return 0;
}

void KAMOLuaRuntime::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"debugCall", &_debugCall}, {"dump", &_nothing},        {"dumpStack", &_nothing},
      {"reportGC", &_reportGC},   {"traceback", &_traceback}, {nullptr, nullptr},
  };
  // A null library name registers the functions into the class table on top of the stack.
  luaL_register(state, nullptr, functions);
}
