#include "tests/support/KAMOTestHost.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gfx/KAMOFrameBuffer.h"
#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOImage.h"
#include "host/Baso.h"
#include "host/Host.h"
#include "platform/PlatformClock.h"
#include "script/KAMOLuaRuntime.h"
#include "script/KAMOScriptCall.h"
#include "tests/support/KAMOTestAudio.h"
#include "tests/support/KAMOTestSim.h"

namespace {

// Frames are rendered one in this many unless the driver's environment says
// otherwise; a frame a grab waits for is always rendered.
constexpr uint32_t kDefaultRenderInterval = 60;

double gClock = 0.0;
uint64_t gFrames = 0;
uint32_t gRenderInterval = kDefaultRenderInterval;
const auto gWallStart = std::chrono::steady_clock::now();

double fastClock() { return gClock; }

bool grabPending() {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  KAMOFrameBuffer* buffer = device ? device->GetDefaultFrameBuffer() : nullptr;
  return buffer && buffer->IsGrabPending();
}

// After each frame's update: the next one starts one step later.
bool frameUpdated() {
  ++gFrames;
  gClock += baso_get_sim_step();
  return grabPending() || gFrames % gRenderInterval == 0;
}

// The driver library (tests/e2e/driver.lua) gets the driver's path and starts
// it as a coroutine; the test classes it uses are registered first (the audio
// one counts what the audio threads do).
void startDriver() {
  kamo_register_singleton_class<KAMOTestSim>();
  kamo_register_singleton_class<KAMOTestHost>();
  kamo_register_audio_test_classes();
  // A window that waits for the display's refresh would pace the frames.
  if (host_window()) SDL_GL_SetSwapInterval(0);
  kamo_script_call([](KAMOLuaState& state) {
    if (luaL_loadfile(state, KVF_E2E_DRIVER_LIBRARY) != 0) lua_error(state);
    lua_pushstring(state, std::getenv("KVF_TEST_DRIVER"));
    state.CallWithTraceback(1, 0);
  });
}

// The step of the shutdown a driver asked to act at, and its command.
std::string gEndStep;
std::string gEndStepCommand;

void endStepReached(const char* step) {
  if (gEndStepCommand.empty() || gEndStep != step) return;
  std::fprintf(stderr, "e2e: at the shutdown's %s: %s\n", step, gEndStepCommand.c_str());
  std::fflush(stderr);
  if (std::system(gEndStepCommand.c_str()) != 0) std::fprintf(stderr, "e2e: the command at %s failed\n", step);
}

const HostTestHooks kHooks{&startDriver, &frameUpdated, &endStepReached};

}  // namespace

void mistvale_test_install() {
  const char* driver = std::getenv("KVF_TEST_DRIVER");
  if (!driver || !*driver) return;
  if (const char* every = std::getenv("KVF_TEST_RENDER_EVERY")) {
    long value = std::strtol(every, nullptr, 10);
    if (value > 0) gRenderInterval = static_cast<uint32_t>(value);
  }
  // Before the engine starts, so every clock reading comes from here.
  platform_set_clock_source(&fastClock);
  host_set_test_hooks(&kHooks);
}

int64_t KAMOTestHost::CountDifferingPixels(const char* pathA, const char* pathB, uint32_t tolerance) {
  KAMOImage a, b;
  if (!a.Load(pathA, 0) || !b.Load(pathB, 0)) return -1;
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return -1;
  int64_t differing = 0;
  for (uint32_t y = 0; y < a.GetHeight(); ++y) {
    for (uint32_t x = 0; x < a.GetWidth(); ++x) {
      uint32_t ca = a.GetColor(x, y), cb = b.GetColor(x, y);
      for (int shift = 0; shift < 32; shift += 8) {
        int da = static_cast<int>((ca >> shift) & 0xFF), db = static_cast<int>((cb >> shift) & 0xFF);
        if (static_cast<uint32_t>(std::abs(da - db)) > tolerance) {
          ++differing;
          break;
        }
      }
    }
  }
  return differing;
}

void KAMOTestHost::RunAtEndStep(const char* step, const char* command) {
  gEndStep = step;
  gEndStepCommand = command;
}

void KAMOTestHost::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"getFrames", &_getFrames},         {"getWallTime", &_getWallTime},   {"getRenderInterval", &_getRenderInterval},
      {"compareImages", &_compareImages}, {"runAtEndStep", &_runAtEndStep}, {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

// getFrames() -> frames the fast-forward loop has run
int KAMOTestHost::_getFrames(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  state.PushDouble(static_cast<double>(gFrames));
  return 1;
}

// getWallTime() -> real seconds since the process started
int KAMOTestHost::_getWallTime(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  state.PushDouble(std::chrono::duration<double>(std::chrono::steady_clock::now() - gWallStart).count());
  return 1;
}

// getRenderInterval() -> one frame in this many is rendered
int KAMOTestHost::_getRenderInterval(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  state.PushU32(gRenderInterval);
  return 1;
}

// compareImages(pathA, pathB, tolerance = 0) -> the number of pixels whose
// channels differ by more than the tolerance; nil when the images cannot be
// read or differ in size
int KAMOTestHost::_compareImages(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("SSn")
  int64_t differing = CountDifferingPixels(state.GetCString(1, ""), state.GetCString(2, ""), state.GetU32(3, 0));
  if (differing < 0) return 0;
  state.PushDouble(static_cast<double>(differing));
  return 1;
}

// runAtEndStep(step, command): the shell runs command when the shutdown
// reaches step ("window teardown", "video end"), after the scripts have ended
int KAMOTestHost::_runAtEndStep(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("SS")
  RunAtEndStep(state.GetCString(1, ""), state.GetCString(2, ""));
  return 0;
}
