#pragma once

#include <cstdint>

#include "script/KAMOContextGlobals.h"
#include "script/KAMOEventSource.h"
#include "script/KAMOLuaClass.h"
#include "sim/KAMOWindowFuncs.h"

// The engine's clock. Once per frame an update measures the frame rate,
// advances a real-time clock by the frame's interval and runs as many fixed
// steps of simulation time as its loop flags and budgets allow, so that
// simulation time chases real time. A fixed step replays the queued input,
// updates the action tree, then the dirty nodes, then advances simulation
// time. The script collector is stopped during updates and stepped by hand at
// their end. It also holds the host's window callbacks, and the hooks through
// which subsystems above it take part in an update.
class KAMOSim : public KAMOGlobalClass<KAMOSim, KAMOGlobalEventSource> {
  KAMO_LUA_SINGLETON_CLASS(KAMOSim)

 public:
  static constexpr uint32_t EVENT_FINALIZE = 0;
  static constexpr uint32_t EVENT_PAUSE = 1;
  static constexpr uint32_t EVENT_RESUME = 2;
  // The window system asks the program to end (its window closed, SIGTERM):
  // scripts save and end in order, or the frame loop ends after it.
  static constexpr uint32_t EVENT_QUIT = 3;

  static constexpr uint32_t SIM_LOOP_FORCE_STEP = 1;
  static constexpr uint32_t SIM_LOOP_ALLOW_BOOST = 2;
  static constexpr uint32_t SIM_LOOP_ALLOW_SPIN = 4;
  static constexpr uint32_t SIM_LOOP_NO_DEFICIT = 8;
  static constexpr uint32_t SIM_LOOP_NO_SURPLUS = 16;
  static constexpr uint32_t SIM_LOOP_LONG_DELAY = 32;  // scripts get no name for it
  static constexpr uint32_t SIM_LOOP_RESET_CLOCK = 64;
  static constexpr uint32_t SIM_LOOP_ALLOW_SOAK = 128;

  static constexpr uint32_t LOOP_FLAGS_DEFAULT = SIM_LOOP_ALLOW_SPIN | SIM_LOOP_LONG_DELAY;
  static constexpr uint32_t LOOP_FLAGS_FIXED = SIM_LOOP_FORCE_STEP | SIM_LOOP_NO_DEFICIT | SIM_LOOP_NO_SURPLUS;
  static constexpr uint32_t LOOP_FLAGS_MULTISTEP = SIM_LOOP_ALLOW_SPIN | SIM_LOOP_NO_SURPLUS;
  static constexpr uint32_t LOOP_FLAGS_SOAK = SIM_LOOP_LONG_DELAY | SIM_LOOP_ALLOW_SOAK;

  static constexpr uint32_t DEFAULT_STEPS_PER_SECOND = 60;
  static constexpr double DEFAULT_BOOST_THRESHOLD = 3.0;
  static constexpr double DEFAULT_LONG_DELAY_THRESHOLD = 10.0;
  static constexpr uint32_t DEFAULT_CPU_BUDGET = 2;
  static constexpr uint32_t DEFAULT_STEP_MULTIPLIER = 1;
  // No update runs more fixed steps than this, whatever the multiplier asks:
  // the steps beyond are dropped, as time a long delay drops.
  static constexpr uint32_t MAX_STEPS_PER_UPDATE = 10000;

  enum State : uint32_t { RUNNING = 0, PAUSED = 1, START = 2 };

  KAMOSim();
  void RegisterClassTable(KAMOLuaState& state) override;
  // Scripts hear of the end while every engine class still works.
  void OnContextClosing() override;

  // One engine update; the host calls it once per frame.
  void Update();
  // Runs multiplier steps of the given length; returns the device time taken.
  double RunFixedStep(double step, uint32_t multiplier);
  // The interval since the last call; feeds the frame-rate average.
  double MeasureFrameRate();

  void SendFinalizeEvent() { SendEvent(EVENT_FINALIZE); }
  void SendPauseEvent() { SendEvent(EVENT_PAUSE); }
  void SendResumeEvent() { SendEvent(EVENT_RESUME); }
  void SendQuitEvent() { SendEvent(EVENT_QUIT); }
  void PauseTimer(bool pause);
  // Scripts ask the program to end: the host ends its frame loop after the
  // frame under way and shuts down in order, never from inside a script call.
  void RequestQuit() { quitRequested_ = true; }
  bool IsQuitRequested() const { return quitRequested_; }

  double GetStep() const { return step_; }
  double GetSimTime() const { return simTime_; }
  uint32_t GetState() const { return state_; }
  float GetFrameRate() const { return frameRate_; }
  uint32_t GetLoopFlags() const { return loopFlags_; }

  // The settings scripts change through the class table.
  void SetStep(double step);
  void SetLoopFlags(uint32_t mask) { loopFlags_ |= mask; }
  void ClearLoopFlags(uint32_t mask) { loopFlags_ &= ~mask; }
  void SetBoostThreshold(double steps) { boostThreshold_ = steps; }
  void SetLongDelayThreshold(double steps) { longDelayThreshold_ = steps; }
  void SetCpuBudget(uint32_t steps) { cpuBudget_ = steps; }
  void SetStepMultiplier(uint32_t count) { stepMultiplier_ = count; }
  void SetTimerError(double fraction) { timerError_ = fraction; }
  void SetGCActive(bool active) { gcActive_ = active; }
  void SetGCStep(uint32_t size) { gcStep_ = size; }
  // A full collection at the start of the next update.
  void ForceGC() { forceGC_ = true; }

  // The host's window callbacks; each call does nothing while none is set.
  void SetEnterFullscreenFunc(KAMOEnterFullscreenFunc func) { enterFullscreen_ = func; }
  void SetExitFullscreenFunc(KAMOExitFullscreenFunc func) { exitFullscreen_ = func; }
  void SetOpenWindowFunc(KAMOOpenWindowFunc func) { openWindow_ = func; }
  void EnterFullscreen();
  void ExitFullscreen();
  // Sets the view size, then asks the host for the window; false without a host callback.
  bool OpenWindow(const char* title, uint32_t width, uint32_t height);

  // Hooks of the subsystems above the simulation, installed by their module
  // start-up: the bytes of texture memory in use (0 without a hook), and the
  // work each update publishes from background tasks to the main thread.
  using TextureMemoryFunc = uint32_t (*)();
  using PublishTasksFunc = void (*)();
  void SetTextureMemoryFunc(TextureMemoryFunc func) { textureMemory_ = func; }
  void SetPublishTasksFunc(PublishTasksFunc func) { publishTasks_ = func; }
  uint32_t GetTextureMemory() const { return textureMemory_ ? textureMemory_() : 0; }

  // The hook through which openWindow gives the graphics device its size
  // before the window exists; installed by module start-up.
  using ViewSizeFunc = void (*)(uint32_t width, uint32_t height);
  void SetViewSizeFunc(ViewSizeFunc func) { viewSize_ = func; }

 private:
  static constexpr uint32_t kFrameRateSamples = 30;

  void SendEvent(uint32_t eventId);
  void UpdateOn(KAMOLuaState& state);
  void ReplaceCollectGarbage(KAMOLuaState& state);
  double SnapToTimerError(double interval) const;
  double RunSteps(double budget);

  static int _collectGarbageReplaced(lua_State* L);
  static int _clearLoopFlags(lua_State* L);
  static int _crash(lua_State* L);
  static int _enterFullscreenMode(lua_State* L);
  static int _exitFullscreenMode(lua_State* L);
  static int _forceGC(lua_State* L);
  static int _requestQuit(lua_State* L);
  static int _framesToTime(lua_State* L);
  static int _getDeviceTime(lua_State* L);
  static int _getElapsedFrames(lua_State* L);
  static int _getElapsedTime(lua_State* L);
  static int _getHistogram(lua_State* L);
  static int _getLoopFlags(lua_State* L);
  static int _getLuaObjectCount(lua_State* L);
  static int _getMemoryUsage(lua_State* L);
  static int _getPerformance(lua_State* L);
  static int _getStep(lua_State* L);
  static int _openWindow(lua_State* L);
  static int _pauseTimer(lua_State* L);
  static int _reportHistogram(lua_State* L);
  static int _reportLeaks(lua_State* L);
  static int _setBoostThreshold(lua_State* L);
  static int _setCpuBudget(lua_State* L);
  static int _setGCActive(lua_State* L);
  static int _setGCStep(lua_State* L);
  static int _setHistogramEnabled(lua_State* L);
  static int _setLeakTrackingEnabled(lua_State* L);
  static int _setLongDelayThreshold(lua_State* L);
  static int _setLoopFlags(lua_State* L);
  static int _setLuaAllocLogEnabled(lua_State* L);
  static int _setStep(lua_State* L);
  static int _setStepMultiplier(lua_State* L);
  static int _setTimerError(lua_State* L);
  static int _setTraceback(lua_State* L);
  static int _timeToFrames(lua_State* L);

  uint32_t state_ = START;
  double step_ = 1.0 / DEFAULT_STEPS_PER_SECOND;
  double simTime_ = 0.0;
  double realTime_ = 0.0;
  double lastMeasure_ = 0.0;
  float frameRate_ = 0.0f;
  float frameRateRing_[kFrameRateSamples] = {};
  uint32_t ringIndex_ = 0;
  uint32_t loopFlags_ = LOOP_FLAGS_DEFAULT;
  double boostThreshold_ = DEFAULT_BOOST_THRESHOLD;
  double longDelayThreshold_ = DEFAULT_LONG_DELAY_THRESHOLD;
  double cpuBudget_ = DEFAULT_CPU_BUDGET;
  uint32_t stepMultiplier_ = DEFAULT_STEP_MULTIPLIER;
  double timerError_ = 0.0;
  KAMOEnterFullscreenFunc enterFullscreen_ = nullptr;
  KAMOExitFullscreenFunc exitFullscreen_ = nullptr;
  KAMOOpenWindowFunc openWindow_ = nullptr;
  TextureMemoryFunc textureMemory_ = nullptr;
  PublishTasksFunc publishTasks_ = nullptr;
  ViewSizeFunc viewSize_ = nullptr;
  bool gcActive_ = true;
  uint32_t gcStep_ = 0;
  bool forceGC_ = true;
  bool quitRequested_ = false;
  KAMOLuaOwnerRef savedCollectGarbage_;
};
