/*
 * Drives the simulation once per frame. Update runs UpdateOn on the main script state, which
 * measures the frame interval, adds it to real time, and runs fixed steps of input, actions and
 * nodes until simulated time catches up, within a processor budget and as the loop flags allow.
 * state_ moves from START to RUNNING on the first update, goes to PAUSED through pauseTimer and
 * back to START on resume; every START resyncs real time to simulated time. Scripts also reach
 * timing, collector, memory, window and object-tracking functions here, and the global
 * collectgarbage is replaced so that only the simulation drives the collector.
 */
#include "sim/KAMOSim.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/PlatformClock.h"
#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaRuntime.h"
#include "script/KAMOScriptCall.h"
#include "sim/KAMOActionMgr.h"
#include "sim/KAMOInputMgr.h"
#include "sim/KAMONodeMgr.h"
#include "util/RKDeviceTime.h"
#include "util/RKVfs.h"

namespace {

// Soaking stops sleeping once less than this many seconds (2 ms) of budget remain, since each
// sleep lasts a millisecond or more.
constexpr double kSoakMargin = 0.002;

// valid is set only when both the VmSize and VmRSS lines were found.
struct ProcessMemory {
  bool valid = false;
  uint64_t virtualBytes = 0;
  uint64_t residentBytes = 0;
};

// The process's virtual size and resident set, from /proc/self/status.
ProcessMemory readProcessMemory() {
  ProcessMemory memory;
  // Where the file cannot be opened, the result stays invalid and getMemoryUsage leaves out the
  // process figures.
  RKVfsFile* file = rk_fopen("/proc/self/status", "r");
  if (!file) return memory;
  bool haveVirtual = false;
  bool haveResident = false;
  char line[256];
  while (rk_fgets(line, sizeof line, file)) {
    unsigned long long kilobytes = 0;
    // The literal prefix makes sscanf fail on every other line; kilobytes become bytes, e.g. 2048
    // kB gives 2097152.
    if (std::sscanf(line, "VmSize: %llu kB", &kilobytes) == 1) {
      memory.virtualBytes = kilobytes * 1024;
      haveVirtual = true;
    } else if (std::sscanf(line, "VmRSS: %llu kB", &kilobytes) == 1) {
      memory.residentBytes = kilobytes * 1024;
      haveResident = true;
    }
  }
  rk_fclose(file);
  memory.valid = haveVirtual && haveResident;
  return memory;
}

}  // namespace

// The first frame interval is measured from construction.
KAMOSim::KAMOSim() : lastMeasure_(rk_device_time()) {}

void KAMOSim::RegisterClassTable(KAMOLuaState& state) {
  state.SetFields({
      {"EVENT_FINALIZE", EVENT_FINALIZE},
      {"EVENT_PAUSE", EVENT_PAUSE},
      {"EVENT_RESUME", EVENT_RESUME},
      {"EVENT_QUIT", EVENT_QUIT},
      {"SIM_LOOP_FORCE_STEP", SIM_LOOP_FORCE_STEP},
      {"SIM_LOOP_ALLOW_BOOST", SIM_LOOP_ALLOW_BOOST},
      {"SIM_LOOP_ALLOW_SPIN", SIM_LOOP_ALLOW_SPIN},
      {"SIM_LOOP_NO_DEFICIT", SIM_LOOP_NO_DEFICIT},
      {"SIM_LOOP_NO_SURPLUS", SIM_LOOP_NO_SURPLUS},
      {"SIM_LOOP_RESET_CLOCK", SIM_LOOP_RESET_CLOCK},
      {"SIM_LOOP_ALLOW_SOAK", SIM_LOOP_ALLOW_SOAK},
      {"LOOP_FLAGS_DEFAULT", LOOP_FLAGS_DEFAULT},
      {"LOOP_FLAGS_FIXED", LOOP_FLAGS_FIXED},
      {"LOOP_FLAGS_MULTISTEP", LOOP_FLAGS_MULTISTEP},
      {"LOOP_FLAGS_SOAK", LOOP_FLAGS_SOAK},
      {"DEFAULT_STEPS_PER_SECOND", DEFAULT_STEPS_PER_SECOND},
      {"DEFAULT_BOOST_THRESHOLD", DEFAULT_BOOST_THRESHOLD},
      {"DEFAULT_LONG_DELAY_THRESHOLD", DEFAULT_LONG_DELAY_THRESHOLD},
      {"DEFAULT_CPU_BUDGET", DEFAULT_CPU_BUDGET},
      {"DEFAULT_STEP_MULTIPLIER", DEFAULT_STEP_MULTIPLIER},
  });

  static const luaL_Reg functions[] = {
      {"clearLoopFlags", &_clearLoopFlags},
      {"crash", &_crash},
      {"enterFullscreenMode", &_enterFullscreenMode},
      {"exitFullscreenMode", &_exitFullscreenMode},
      {"forceGC", &_forceGC},
      {"framesToTime", &_framesToTime},
      {"getDeviceTime", &_getDeviceTime},
      {"getElapsedFrames", &_getElapsedFrames},
      {"getElapsedTime", &_getElapsedTime},
      {"getHistogram", &_getHistogram},
      {"getListener", &KAMOGlobalEventSource::GetListenerOf<KAMOSim>},
      {"getLoopFlags", &_getLoopFlags},
      {"getLuaObjectCount", &_getLuaObjectCount},
      {"getMemoryUsage", &_getMemoryUsage},
      {"getPerformance", &_getPerformance},
      {"getStep", &_getStep},
      {"openWindow", &_openWindow},
      {"pauseTimer", &_pauseTimer},
      {"reportHistogram", &_reportHistogram},
      {"reportLeaks", &_reportLeaks},
      {"requestQuit", &_requestQuit},
      {"setBoostThreshold", &_setBoostThreshold},
      {"setCpuBudget", &_setCpuBudget},
      {"setGCActive", &_setGCActive},
      {"setGCStep", &_setGCStep},
      {"setHistogramEnabled", &_setHistogramEnabled},
      {"setLeakTrackingEnabled", &_setLeakTrackingEnabled},
      {"setListener", &KAMOGlobalEventSource::SetListenerOf<KAMOSim>},
      {"setLongDelayThreshold", &_setLongDelayThreshold},
      {"setLoopFlags", &_setLoopFlags},
      {"setLuaAllocLogEnabled", &_setLuaAllocLogEnabled},
      {"setStep", &_setStep},
      {"setStepMultiplier", &_setStepMultiplier},
      {"setTimerError", &_setTimerError},
      {"setTraceback", &_setTraceback},
      {"timeToFrames", &_timeToFrames},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

// Scripts get their finalize event before the context goes away.
void KAMOSim::OnContextClosing() { SendFinalizeEvent(); }

void KAMOSim::SetStep(double step) {
  if (step != step_) step_ = step;
}

void KAMOSim::EnterFullscreen() {
  if (enterFullscreen_) enterFullscreen_();
}

void KAMOSim::ExitFullscreen() {
  if (exitFullscreen_) exitFullscreen_();
}

// The view size is set before the window opens; without an openWindow_ hook nothing happens and
// false is returned.
bool KAMOSim::OpenWindow(const char* title, uint32_t width, uint32_t height) {
  if (!openWindow_) return false;
  if (viewSize_) viewSize_(width, height);
  openWindow_(title, static_cast<int>(width), static_cast<int>(height));
  return true;
}

// No script call is made when no listener is set for eventId or the runtime's main state is not
// valid.
void KAMOSim::SendEvent(uint32_t eventId) {
  kamo_script_call([this, eventId](KAMOLuaState& state) {
    if (PushListenerFunction(eventId, state)) state.CallWithTraceback(0, 0);
  });
}

// Pausing sends the pause event even when already paused; resuming acts only from PAUSED and goes
// to START, so the next update resyncs real time instead of running steps for the time spent
// paused.
void KAMOSim::PauseTimer(bool pause) {
  if (pause) {
    SendPauseEvent();
    state_ = PAUSED;
  } else if (state_ == PAUSED) {
    SendResumeEvent();
    state_ = START;
  }
}

// Keeps a ring of kFrameRateSamples per-frame rates, e.g. an interval of 0.02 s stores 50; a zero
// or negative interval leaves the ring and average as they are but is still returned.
double KAMOSim::MeasureFrameRate() {
  double now = rk_device_time();
  double interval = now - lastMeasure_;
  lastMeasure_ = now;
  if (interval > 0.0) {
    frameRateRing_[ringIndex_] = static_cast<float>(1.0 / interval);
    ringIndex_ = (ringIndex_ + 1) % kFrameRateSamples;
    float sum = 0.0f;
    for (float sample : frameRateRing_) sum += sample;
    frameRate_ = sum / static_cast<float>(kFrameRateSamples);
  }
  return interval;
}

// Each step runs input, then actions, then nodes, then advances simulated time; returns the device
// seconds spent. A multiplier of 0 runs nothing.
double KAMOSim::RunFixedStep(double step, uint32_t multiplier) {
  double started = rk_device_time();
  for (uint32_t i = 0; i < multiplier; ++i) {
    if (KAMOInputMgr* input = KAMOInputMgr::Get()) input->Update();
    if (KAMOActionMgr* actions = KAMOActionMgr::Get()) actions->Update(static_cast<float>(step));
    if (KAMONodeMgr* nodes = KAMONodeMgr::Get()) nodes->Update();
    simTime_ += step;
  }
  return rk_device_time() - started;
}

// With a step of 1/60 and an error of 0.1, an interval of 0.0175 s (1.05 steps) snaps down to one
// step, and 0.0325 s (1.95 steps) snaps up to two; 1.5 steps stays as measured.
double KAMOSim::SnapToTimerError(double interval) const {
  if (timerError_ == 0.0) return interval;
  double frames = interval / step_;
  double whole = std::floor(frames);
  double fraction = frames - whole;
  if (fraction <= timerError_) return whole * step_;
  if (fraction >= 1.0 - timerError_) return (whole + 1.0) * step_;
  return interval;
}

// The original function is kept in savedCollectGarbage_ before the global is replaced; UpdateOn
// does this only while that reference is empty.
void KAMOSim::ReplaceCollectGarbage(KAMOLuaState& state) {
  lua_getglobal(state, "collectgarbage");
  savedCollectGarbage_.Assign(this, state, -1);
  lua_pop(state, 1);
  lua_pushcfunction(state, &_collectGarbageReplaced);
  lua_setglobal(state, "collectgarbage");
}

void KAMOSim::Update() {
  kamo_script_call([this](KAMOLuaState& state) { UpdateOn(state); });
}

void KAMOSim::UpdateOn(KAMOLuaState& state) {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (savedCollectGarbage_.IsEmpty()) ReplaceCollectGarbage(state);
  if (forceGC_) {
    runtime->CollectAllGarbage();
    forceGC_ = false;
  }
  // Automatic collection is stopped every update, so the collector runs only through forceGC and
  // the optional step at the end.
  lua_gc(state, LUA_GCSTOP, 0);

  double interval = MeasureFrameRate();
  if (publishTasks_) publishTasks_();
  // The frame rate uses the raw interval; only real time gets the snapped one.
  interval = SnapToTimerError(interval);
  realTime_ += interval;
  // While paused, real time still advances but no step runs.
  if (state_ == PAUSED) return;

  // A one-shot flag: cleared here and handled as a resume.
  if (loopFlags_ & SIM_LOOP_RESET_CLOCK) {
    loopFlags_ &= ~SIM_LOOP_RESET_CLOCK;
    state_ = START;
  }
  // The budget is in seconds, e.g. 2 steps of 1/60 give about 0.0333 s.
  double budget = cpuBudget_ * step_;
  // On START the accumulated lag is dropped and one step of length 0 processes input and nodes
  // without advancing simulated time; its cost comes off the budget.
  if (state_ == START) {
    realTime_ = simTime_;
    state_ = RUNNING;
    budget -= RunFixedStep(0.0, 1);
  }
  RunSteps(budget);

  // NO_DEFICIT drops a backlog of a whole step or more; NO_SURPLUS pulls real time up to a
  // simulated time that ran ahead, so later updates are not held back by it.
  if ((loopFlags_ & SIM_LOOP_NO_DEFICIT) && realTime_ - simTime_ >= step_) realTime_ = simTime_;
  if ((loopFlags_ & SIM_LOOP_NO_SURPLUS) && simTime_ > realTime_) realTime_ = simTime_;
  // lua_gc takes an int, so the step size is clamped to INT_MAX.
  if (gcActive_) lua_gc(state, LUA_GCSTEP, static_cast<int>(std::min<uint32_t>(gcStep_, INT_MAX)));
}

// The fixed steps of one update, within the budget (seconds of device time).
double KAMOSim::RunSteps(double budget) {
  // How far the simulation lags real time, in seconds.
  double gap = realTime_ - simTime_;
  // With a threshold of 10 steps at 1/60 the lag must pass about 0.167 s; one step is run and the
  // rest of the lag is dropped.
  if ((loopFlags_ & SIM_LOOP_LONG_DELAY) && longDelayThreshold_ * step_ < gap) {
    budget -= RunFixedStep(step_, 1);
    gap = 0.0;
    realTime_ = simTime_;
  }
  // After this step simulated time equals real time, so returning skips the spin and soak.
  if ((loopFlags_ & SIM_LOOP_ALLOW_BOOST) && boostThreshold_ * step_ < gap) {
    // One step as long as everything that is due.
    RunFixedStep(gap, 1);
    return budget;
  }
  // Each call runs the multiplier's steps, as far as the update's allowance lasts.
  uint32_t stepsLeft = MAX_STEPS_PER_UPDATE;
  // The steps run are capped by stepsLeft, so one update runs at most MAX_STEPS_PER_UPDATE steps.
  auto runCall = [&] {
    uint32_t steps = std::min(stepMultiplier_, stepsLeft);
    stepsLeft -= steps;
    budget -= RunFixedStep(step_, steps);
    gap -= static_cast<double>(stepMultiplier_) * step_;
  };
  // FORCE_STEP runs one call even with no lag; otherwise a whole step must be due and budget left.
  if ((loopFlags_ & SIM_LOOP_FORCE_STEP) || (gap >= step_ && budget > 0.0)) runCall();
  // A multiplier of 0 runs no step and takes no time off the gap: never spin on it.
  if ((loopFlags_ & SIM_LOOP_ALLOW_SPIN) && stepMultiplier_ > 0) {
    while (gap >= step_ && budget > 0.0 && stepsLeft > 0) runCall();
  }
  // The sleep time is the remaining budget less one step, e.g. 0.0283 s left gives about 0.0117 s;
  // a negative budget gives no sleep at all.
  if (loopFlags_ & SIM_LOOP_ALLOW_SOAK) {
    budget -= step_;
    double soakStart = rk_device_time();
    // Each sleep lasts a millisecond at least, so the count bounds the wait
    // too, should the clock ever stand still.
    double maxSleeps = std::ceil(budget * 1000.0);
    for (double slept = 0; slept < maxSleeps && budget - (rk_device_time() - soakStart) > kSoakMargin; ++slept) {
      platform_sleep_ms(1);
    }
  }
  return budget;
}

// The replaced collectgarbage: the simulation drives the collector.
int KAMOSim::_collectGarbageReplaced(lua_State* L) {
  // Only prints a warning and returns nothing; the saved original is not called.
  KAMO_LUA_SETUP_CLASS("")
  rk_fprintf(rk_stdout,
             "WARNING: 'collectgarbage' replaced by KAMOSim. Use KAMOSim's 'forceGC', 'setGCStep' and 'setGCActive' "
             "instead.\n");
  return 0;
}

// clearLoopFlags(mask = every flag)
int KAMOSim::_clearLoopFlags(lua_State* L) {
  // The default mask clears every flag.
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "")
  self->ClearLoopFlags(state.GetU32(1, 0xFFFFFFFFu));
  return 0;
}

// crash(): ends the process abnormally at once
int KAMOSim::_crash(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  std::abort();
  return 0;
}

// enterFullscreenMode()
int KAMOSim::_enterFullscreenMode(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "")
  self->EnterFullscreen();
  return 0;
}

// exitFullscreenMode()
int KAMOSim::_exitFullscreenMode(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "")
  self->ExitFullscreen();
  return 0;
}

// forceGC(): a full collection at the start of the next update
int KAMOSim::_forceGC(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "")
  self->ForceGC();
  return 0;
}

// requestQuit(): the frame loop ends after this frame, then the host shuts
// down in order; the script goes on until its call returns.
int KAMOSim::_requestQuit(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "")
  self->RequestQuit();
  return 0;
}

// framesToTime(frames) -> seconds
int KAMOSim::_framesToTime(lua_State* L) {
  // The frame count is read as a float; 120 frames at 1/60 give 2.0 s.
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "N")
  state.PushDouble(static_cast<double>(state.GetFloat(1, 0.0f)) * self->GetStep());
  return 1;
}

// getDeviceTime() -> seconds on the engine clock
int KAMOSim::_getDeviceTime(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  state.PushDouble(rk_device_time());
  return 1;
}

// getElapsedFrames() -> simulation time in steps
int KAMOSim::_getElapsedFrames(lua_State* L) {
  // Can be fractional, e.g. after a boost step of any length.
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "")
  state.PushDouble(self->GetSimTime() / self->GetStep());
  return 1;
}

// getElapsedTime() -> simulation time in seconds
int KAMOSim::_getElapsedTime(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "")
  state.PushDouble(self->GetSimTime());
  return 1;
}

// getHistogram() -> { className = live objects } while tracking
int KAMOSim::_getHistogram(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOLuaRuntime, "")
  self->PushHistogram(state);
  return 1;
}

// getLoopFlags()
int KAMOSim::_getLoopFlags(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "")
  state.PushU32(self->GetLoopFlags());
  return 1;
}

// getLuaObjectCount() -> bound objects alive
int KAMOSim::_getLuaObjectCount(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOLuaRuntime, "")
  state.PushDouble(self->GetLiveObjectCount());
  return 1;
}

// getMemoryUsage(unit) -> { lua, _luagc_count, texture, _sys_vs, _sys_rss, total }
int KAMOSim::_getMemoryUsage(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "")
  double divisor = 1.0;
  // Only the first character counts: k or K gives KiB, m or M gives MiB, any other string or a
  // non-string gives bytes.
  if (lua_type(L, 1) == LUA_TSTRING) {
    switch (lua_tostring(L, 1)[0]) {
      case 'k':
      case 'K':
        divisor = 1024.0;
        break;
      case 'm':
      case 'M':
        divisor = 1048576.0;
        break;
      default:
        break;
    }
  }
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  // Without a runtime the script figure is 0.
  uint32_t lua = runtime ? runtime->GetMemoryUsage() : 0;
  uint32_t texture = self->GetTextureMemory();
  lua_newtable(L);
  // LUA_GCCOUNTB yields the remainder of the collector's byte count divided by 1024, not the
  // total.
  state.SetFields({
      {"lua", lua / divisor},
      {"_luagc_count", static_cast<uint32_t>(lua_gc(L, LUA_GCCOUNTB, 0)) / divisor},
      {"texture", texture / divisor},
  });
  // The process figures are 64-bit here: a process can well be larger than 4 GiB.
  ProcessMemory memory = readProcessMemory();
  // The process figures appear only when both were read.
  if (memory.valid) {
    state.SetFields({
        {"_sys_vs", static_cast<double>(memory.virtualBytes) / divisor},
        {"_sys_rss", static_cast<double>(memory.residentBytes) / divisor},
    });
  }
  // The total covers the script and texture figures, not the process ones.
  state.SetFields({{"total", static_cast<uint32_t>(lua + texture) / divisor}});
  return 1;
}

// getPerformance() -> the frame rate averaged over the last 30 frames
int KAMOSim::_getPerformance(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "")
  state.PushFloat(self->GetFrameRate());
  return 1;
}

// getStep() -> seconds per fixed step
int KAMOSim::_getStep(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "")
  state.PushDouble(self->GetStep());
  return 1;
}

// openWindow(title, width = 320, height = 480): the host makes the window once
int KAMOSim::_openWindow(lua_State* L) {
  // A missing title becomes an empty string; the size defaults to 320 by 480.
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "SNN")
  self->OpenWindow(state.GetCString(1, ""), state.GetU32(2, 320), state.GetU32(3, 480));
  return 0;
}

// pauseTimer(pause = true)
int KAMOSim::_pauseTimer(lua_State* L) {
  // With no argument the timer pauses.
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "")
  self->PauseTimer(state.GetBoolean(1, true));
  return 0;
}

// reportHistogram(): to the log file, or standard output
int KAMOSim::_reportHistogram(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOLuaRuntime, "")
  KAMOLogMgr* log = KAMOLogMgr::Get();
  self->WriteHistogram(log ? log->Output() : rk_stdout);
  return 0;
}

// reportLeaks(clear = false): to the log file, or standard output
int KAMOSim::_reportLeaks(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOLuaRuntime, "")
  KAMOLogMgr* log = KAMOLogMgr::Get();
  self->WriteLeakReport(log ? log->Output() : rk_stdout);
  // The leak map is cleared only after the report is written.
  if (state.GetBoolean(1, false)) self->ClearLeakMap();
  return 0;
}

// setBoostThreshold(steps = 3)
int KAMOSim::_setBoostThreshold(lua_State* L) {
  // Counted in steps; RunSteps multiplies it by the step length.
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "")
  self->SetBoostThreshold(state.GetDouble(1, DEFAULT_BOOST_THRESHOLD));
  return 0;
}

// setCpuBudget(steps = 2): processor time per update, in whole steps
int KAMOSim::_setCpuBudget(lua_State* L) {
  // Counted in steps; UpdateOn multiplies it by the step length.
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "")
  self->SetCpuBudget(state.GetU32(1, DEFAULT_CPU_BUDGET));
  return 0;
}

// setGCActive(active = false): whether each update ends with a collector step
int KAMOSim::_setGCActive(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "")
  self->SetGCActive(state.GetBoolean(1, false));
  return 0;
}

// setGCStep(size = 0): the size of that step
int KAMOSim::_setGCStep(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "")
  self->SetGCStep(state.GetU32(1, 0));
  return 0;
}

// setHistogramEnabled(flag = false)
int KAMOSim::_setHistogramEnabled(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOLuaRuntime, "")
  self->SetHistogramEnabled(state.GetBoolean(1, false));
  return 0;
}

// setLeakTrackingEnabled(flag = false)
int KAMOSim::_setLeakTrackingEnabled(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOLuaRuntime, "")
  self->SetLeakTrackingEnabled(state.GetBoolean(1, false));
  return 0;
}

// setLongDelayThreshold(steps = 10)
int KAMOSim::_setLongDelayThreshold(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "")
  self->SetLongDelayThreshold(state.GetDouble(1, DEFAULT_LONG_DELAY_THRESHOLD));
  return 0;
}

// setLoopFlags(mask = 0): adds flags
int KAMOSim::_setLoopFlags(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "")
  self->SetLoopFlags(state.GetU32(1, 0));
  return 0;
}

// setLuaAllocLogEnabled(flag = false)
int KAMOSim::_setLuaAllocLogEnabled(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOLuaRuntime, "")
  self->SetAllocationLogging(state.GetBoolean(1, false));
  return 0;
}

// setStep(seconds = 1/60)
int KAMOSim::_setStep(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "")
  self->SetStep(state.GetDouble(1, 1.0 / DEFAULT_STEPS_PER_SECOND));
  return 0;
}

// setStepMultiplier(count = 1): steps per fixed-step call
int KAMOSim::_setStepMultiplier(lua_State* L) {
  // A multiplier of 0 runs no step, and the spin loop is then skipped.
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "")
  self->SetStepMultiplier(state.GetU32(1, DEFAULT_STEP_MULTIPLIER));
  return 0;
}

// setTimerError(fraction = 0): intervals this close to whole steps snap to them
int KAMOSim::_setTimerError(lua_State* L) {
  // Counted in steps, e.g. 0.1 snaps intervals within a tenth of a step of a whole count.
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "")
  self->SetTimerError(state.GetDouble(1, 0.0));
  return 0;
}

// setTraceback(fn): protects the engine's calls into scripts from here on.
// The value is taken from the calling script state, which may be a coroutine.
int KAMOSim::_setTraceback(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOLuaRuntime, "")
  lua_settop(L, 1);  // no argument clears it, as nil does
  // Taken from index 1, which lua_settop has made nil when no argument was given.
  self->SetTracebackFunction(state, 1);
  return 0;
}

// timeToFrames(seconds) -> steps
int KAMOSim::_timeToFrames(lua_State* L) {
  // The time is read as a float; 0.5 s at 1/60 gives 30 steps.
  KAMO_LUA_SETUP_SINGLETON(KAMOSim, "N")
  state.PushDouble(static_cast<double>(state.GetFloat(1, 0.0f)) / self->GetStep());
  return 1;
}
