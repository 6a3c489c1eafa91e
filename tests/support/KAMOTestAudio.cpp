#include "tests/support/KAMOTestAudio.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/ThrumDecoderThread.h"
#include "audio/ThrumSystem.h"

namespace {

// Filled on the audio thread, read on the main thread.
struct Capture {
  std::mutex mutex;
  std::condition_variable grown;
  std::vector<float> channels[2];
  size_t capacity = 0;
};
Capture gCapture;

void keepOutput(const float* out, uint32_t channels, uint32_t frames, void*) {
  std::lock_guard<std::mutex> lock(gCapture.mutex);
  for (uint32_t c = 0; c < 2 && c < channels; ++c) {
    std::vector<float>& kept = gCapture.channels[c];
    const size_t room = gCapture.capacity - std::min(gCapture.capacity, kept.size());
    const float* from = out + static_cast<size_t>(c) * frames;
    kept.insert(kept.end(), from, from + std::min<size_t>(room, frames));
  }
  gCapture.grown.notify_all();
}

}  // namespace

void KAMOTestAudio::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"startCapture", &_startCapture},
      {"stopCapture", &_stopCapture},
      {"getCapturedFrames", &_getCapturedFrames},
      {"getCaptured", &_getCaptured},
      {"waitForFrames", &_waitForFrames},
      {"sleep", &_sleep},
      {"getWork", &_getWork},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

void KAMOTestAudio::OnContextShutdown() { THRUM::System::setOutputTap(nullptr, nullptr); }

// startCapture(maxFrames = 10 s at 48 kHz): forgets what was kept and keeps
// every buffer from now on, up to maxFrames frames
int KAMOTestAudio::_startCapture(lua_State* L) {
  KAMOLuaState state(L);
  {
    std::lock_guard<std::mutex> lock(gCapture.mutex);
    for (auto& channel : gCapture.channels) channel.clear();
    gCapture.capacity = state.GetU32(1, 480000);
  }
  THRUM::System::setOutputTap(&keepOutput, nullptr);
  return 0;
}

// stopCapture(): what was kept stays readable
int KAMOTestAudio::_stopCapture(lua_State*) {
  THRUM::System::setOutputTap(nullptr, nullptr);
  return 0;
}

// getCapturedFrames() -> frames kept so far
int KAMOTestAudio::_getCapturedFrames(lua_State* L) {
  KAMOLuaState state(L);
  std::lock_guard<std::mutex> lock(gCapture.mutex);
  state.PushU64(gCapture.channels[0].size());
  return 1;
}

// getCaptured(channel = 0, first = 0, count = all) -> a table of samples from index 1
int KAMOTestAudio::_getCaptured(lua_State* L) {
  KAMOLuaState state(L);
  const uint32_t channel = std::min<uint32_t>(state.GetU32(1, 0), 1);
  std::lock_guard<std::mutex> lock(gCapture.mutex);
  const std::vector<float>& kept = gCapture.channels[channel];
  const size_t first = std::min<size_t>(state.GetU32(2, 0), kept.size());
  const size_t count = std::min<size_t>(state.GetU32(3, UINT32_MAX), kept.size() - first);
  lua_createtable(state, static_cast<int>(count), 0);
  for (size_t i = 0; i < count; ++i) {
    state.PushFloat(kept[first + i]);
    lua_rawseti(state, -2, static_cast<int>(i + 1));
  }
  return 1;
}

// waitForFrames(frames, timeout = 10) -> true once that many frames were kept,
// false when the timeout (seconds) ran out first
int KAMOTestAudio::_waitForFrames(lua_State* L) {
  KAMOLuaState state(L);
  const size_t frames = state.GetU32(1, 0);
  const auto timeout = std::chrono::duration<double>(state.GetDouble(2, 10.0));
  std::unique_lock<std::mutex> lock(gCapture.mutex);
  const bool reached = gCapture.grown.wait_for(lock, timeout, [&] { return gCapture.channels[0].size() >= frames; });
  state.PushBoolean(reached);
  return 1;
}

// sleep(seconds)
int KAMOTestAudio::_sleep(lua_State* L) {
  KAMOLuaState state(L);
  std::this_thread::sleep_for(std::chrono::duration<double>(state.GetDouble(1, 0.0)));
  return 0;
}

// getWork() -> { time = seconds of the monotonic wall clock, asked = frames
// the output's back end asked for, mixed = frames the mixer mixed, passes =
// the decoder thread's passes }, each counted since the process started
int KAMOTestAudio::_getWork(lua_State* L) {
  KAMOLuaState state(L);
  THRUM::System* system = THRUM::System::get();
  const double time = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  lua_createtable(state, 0, 4);
  state.PushDouble(time);
  lua_setfield(state, -2, "time");
  state.PushU64(THRUM::System::getFramesAsked());
  lua_setfield(state, -2, "asked");
  state.PushU64(system ? system->getMixer().getFramesMixed() : 0);
  lua_setfield(state, -2, "mixed");
  state.PushU64(THRUM::BufferedAudioSourceThread::getInstance().getPasses());
  lua_setfield(state, -2, "passes");
  return 1;
}

void kamo_register_audio_test_classes() { kamo_register_singleton_class<KAMOTestAudio>(); }
