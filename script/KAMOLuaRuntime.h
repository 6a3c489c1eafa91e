#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaObject.h"
#include "script/KAMOLuaRef.h"
#include "script/KAMOLuaState.h"

struct RKVfsFile;

// The per-context owner of the script virtual machine: it creates the state
// with a counting allocator and a panic handler, holds the reference tables
// and the optional traceback function, counts the bound objects that are
// alive, and can report leaks and a histogram of live objects.
class KAMOLuaRuntime : public KAMOGlobalClass<KAMOLuaRuntime, KAMOLuaObject> {
 public:
  KAMOLuaRuntime() = default;
  ~KAMOLuaRuntime() override;
  const char* ClassName() const override { return "KAMOLuaRuntime"; }
  KAMOLuaClass* GetClassObject() override;
  void RegisterClassTable(KAMOLuaState& state) override;

  // Closes an open state, then makes a new one with its reference tables.
  KAMOLuaState OpenState();
  void OpenStandardLibraries();
  KAMOLuaState& GetMainState() { return mainState_; }
  KAMOScopedLuaState GetScopedState() { return KAMOScopedLuaState(mainState_.Get()); }
  uint32_t GetMemoryUsage() const { return static_cast<uint32_t>(bytesInUse_); }
  size_t GetBytesInUse() const { return bytesInUse_; }
  // Allocations that would take the bytes in use past the limit fail, which
  // the script engine reports as "not enough memory"; 0 lifts the limit.
  void SetMemoryLimit(size_t bytes) { memoryLimit_ = bytes; }
  size_t GetMemoryLimit() const { return memoryLimit_; }
  uint32_t GetLiveObjectCount() const { return liveObjects_; }
  void CollectAllGarbage();

  KAMOLuaRefTable& StrongRefs() { return strongRefs_; }
  KAMOLuaRefTable& WeakRefs() { return weakRefs_; }
  // The table that marks userdata as the engine's own (their environment).
  bool PushUserdataMarker(KAMOLuaState& state);
  bool IsUserdataMarker(const void* table) const { return table && table == userdataMarker_; }

  // Scripts set a traceback function through the simulation; only then are
  // calls made through CallWithTraceback protected.
  bool HasTracebackFunction() const { return !tracebackFunction_.IsEmpty(); }
  void SetTracebackFunction(KAMOLuaState& state, int index) { tracebackFunction_.Assign(state, index); }
  void PushTracebackHandler(KAMOLuaState& state) { lua_pushcfunction(state, &_traceback); }
  // Reports the error value on top of a thread that ended with an error, as
  // the traceback handler would: the script's traceback function (protected,
  // given the message and the thread at threadIndex of state, unless that is
  // 0) and the thread's own traceback. The work happens on state, never on
  // the thread, whose stack may be full; the value is popped from the thread.
  void ReportThreadError(KAMOLuaState& state, lua_State* thread, int threadIndex);

  // Bound objects: live counts, the histogram and leak tracking.
  void RegisterObject(KAMOLuaObject* object);
  void DeregisterObject(KAMOLuaObject* object);
  void TrackObjectAllocation(KAMOLuaObject* object);
  void ForgetObjectAllocation(KAMOLuaObject* object);
  void ClearLeakMap() { allocationTraces_.clear(); }
  void SetLeakTrackingEnabled(bool enabled) { leakTracking_ = enabled; }
  void SetHistogramEnabled(bool enabled);
  void WriteHistogram(RKVfsFile* file);
  void PushHistogram(KAMOLuaState& state);
  void WriteLeakReport(RKVfsFile* file);
  static bool IsPlainIdentifier(const char* text);

  void SetAllocationLogging(bool enabled) { allocationLogging_ = enabled; }
  bool IsReportingGC() const { return reportGC_; }
  void SetReportingGC(bool report) { reportGC_ = report; }

  void OnContextShutdown() override;

 private:
  static void* AllocHook(void* userData, void* block, size_t oldSize, size_t newSize);
  static int OnPanic(lua_State* L);
  static int CallNative(lua_State* L, lua_CFunction function);
  static int _traceback(lua_State* L);
  // Calls the script's traceback function, if one is set, with the value at
  // messageIndex (and the one at threadIndex, unless that is 0); protected,
  // so a failing function is reported and passed over.
  void CallTracebackFunction(KAMOLuaState& state, int messageIndex, int threadIndex = 0);
  static int _debugCall(lua_State* L);
  static int _nothing(lua_State* L);
  static int _reportGC(lua_State* L);
  void CloseState();
  static void TurnTraceCompilerOff(lua_State* L);
  void MeasureUserdataAllocation(lua_State* L);
  void FindReferences(KAMOLuaState& state, int visited, const std::string& path, RKVfsFile* file,
                      const std::set<KAMOLuaObject*>& group);

  bool histogramEnabled_ = false;
  std::set<KAMOLuaObject*> trackedObjects_;
  bool leakTracking_ = false;
  std::map<KAMOLuaObject*, std::string> allocationTraces_;
  KAMOLuaRefTable strongRefs_;
  KAMOLuaRefTable weakRefs_;
  KAMOLuaStrongRef tracebackFunction_;
  KAMOLuaState mainState_;
  size_t bytesInUse_ = 0;
  size_t memoryLimit_ = 0;
  uint32_t liveObjects_ = 0;
  bool allocationLogging_ = false;
  bool reportGC_ = false;
  int userdataMarkerRef_ = LUA_NOREF;
  const void* userdataMarker_ = nullptr;
  // What the state allocates for an engine userdata, header included: the
  // allocator clears the tag of every block of this size that it frees (see
  // KAMOLuaState::PushPointerUserdata).
  size_t engineUserdataAllocation_ = 0;
};
