#include "tests/support/KAMOTestSim.h"

#include <SDL.h>

#include <string>
#include <vector>

#include "gfx/KAMOFrameBuffer.h"
#include "gfx/KAMOGfxDevice.h"
#include "host/Baso.h"
#include "host/Host.h"
#include "particles/KAMOParticleSystem.h"
#include "platform/PlatformClock.h"
#include "sim/KAMOInputMgr.h"
#include "sim/KAMOSim.h"
#include "tests/support/KAMOTestAction.h"
#include "tests/support/KAMOTestNode.h"
#include "tests/support/KAMOTestParticlePlugin.h"
#include "tests/support/KAMOTestRenderable.h"
#include "util/RKFloat.h"

namespace {

double gTestClock = 0.0;
double testClock() { return gTestClock; }

std::vector<std::string> gWindowCalls;

uint8_t u8At(KAMOLuaState& state, int index) { return state.GetU8(index, 0); }

}  // namespace

void KAMOTestSim::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"setClock", &_setClock},
      {"seedRandom", &_seedRandom},
      {"particleRegisters", &_particleRegisters},
      {"particleSprites", &_particleSprites},
      {"advanceClock", &_advanceClock},
      {"useRealClock", &_useRealClock},
      {"update", &_update},
      {"render", &_render},
      {"present", &_present},
      {"setFrameBufferSize", &_setFrameBufferSize},
      {"enqueueButton", &_enqueueButton},
      {"enqueueKey", &_enqueueKey},
      {"enqueuePointer", &_enqueuePointer},
      {"enqueueCompass", &_enqueueCompass},
      {"enqueueJoystick", &_enqueueJoystick},
      {"enqueueMotion", &_enqueueMotion},
      {"enqueueLocation", &_enqueueLocation},
      {"enqueueTouch", &_enqueueTouch},
      {"enqueueWheel", &_enqueueWheel},
      {"reserveInputDevices", &_reserveInputDevices},
      {"setInputDevice", &_setInputDevice},
      {"reserveInputSensors", &_reserveInputSensors},
      {"setInputSensor", &_setInputSensor},
      {"recordWindowCalls", &_recordWindowCalls},
      {"clearWindowCallbacks", &_clearWindowCallbacks},
      {"getWindowCalls", &_getWindowCalls},
      {"getViewSize", &_getViewSize},
      {"setViewSize", &_setViewSize},
      {"pushKeyEvent", &_pushKeyEvent},
      {"pushMouseMotion", &_pushMouseMotion},
      {"pushMouseButton", &_pushMouseButton},
      {"pushQuit", &_pushQuit},
      {"quitOnFailure", &_quitOnFailure},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

// setClock(seconds): the engine clock reads this until told otherwise
int KAMOTestSim::_setClock(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  gTestClock = luaL_checknumber(L, 1);
  platform_set_clock_source(&testClock);
  return 0;
}

// seedRandom(seed): restarts the engine's effect random draws, so runs repeat
int KAMOTestSim::_seedRandom(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("N")
  RKFloat::SeedRand(state.GetU32(1, 1));
  return 0;
}

// particleRegisters(system, n = 1): the registers of the n-th live particle
// (oldest first) as a list, then its age, term and mass; nothing past the last
int KAMOTestSim::_particleRegisters(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("Un")
  auto* system = state.GetObject<KAMOParticleSystem>(1, true);
  if (!system) return 0;
  const KAMOParticle* particle = system->GetLiveParticle(state.GetU32(2, 1) - 1);
  if (!particle) return 0;
  lua_createtable(L, static_cast<int>(system->GetRegisterCount()), 0);
  for (uint32_t i = 0; i < system->GetRegisterCount(); ++i) {
    state.PushFloat(particle->registers[i]);
    lua_rawseti(L, -2, static_cast<int>(i) + 1);
  }
  state.PushFloat(particle->age);
  state.PushFloat(particle->term);
  state.PushFloat(particle->mass);
  return 4;
}

// particleSprites(system): the sprites it would draw, oldest first, each
// { x, y, rotation, xScale, yScale, red, green, blue, alpha, deckIndex }
int KAMOTestSim::_particleSprites(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("U")
  auto* system = state.GetObject<KAMOParticleSystem>(1, true);
  if (!system) return 0;
  uint32_t count = system->GetDrawnSpriteCount();
  lua_createtable(L, static_cast<int>(count), 0);
  for (uint32_t i = 0; i < count; ++i) {
    const BASOParticleSprite& s = system->GetDrawnSprite(i);
    const float words[] = {s.x, s.y, s.rotation, s.xScale, s.yScale, s.red, s.green, s.blue, s.alpha};
    lua_createtable(L, 10, 0);
    for (int w = 0; w < 9; ++w) {
      state.PushFloat(words[w]);
      lua_rawseti(L, -2, w + 1);
    }
    state.PushDouble(s.deckIndex);
    lua_rawseti(L, -2, 10);
    lua_rawseti(L, -2, static_cast<int>(i) + 1);
  }
  return 1;
}

// advanceClock(seconds): moves the test clock on, also inside an update
int KAMOTestSim::_advanceClock(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  gTestClock += luaL_checknumber(L, 1);
  platform_set_clock_source(&testClock);
  return 0;
}

// useRealClock()
int KAMOTestSim::_useRealClock(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  platform_set_clock_source(nullptr);
  return 0;
}

// update(): one engine update, as the host's frame loop makes it
int KAMOTestSim::_update(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  baso_update();
  return 0;
}

// render(): one frame, as the host's frame loop renders it
int KAMOTestSim::_render(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  baso_render();
  return 0;
}

// present(): the window's buffer swap that ends the host's frame, without
// waiting for the display (a benchmark's frames are not paced)
int KAMOTestSim::_present(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  static bool unpaced = false;
  if (SDL_Window* window = host_window()) {
    if (!unpaced) unpaced = SDL_GL_SetSwapInterval(0) == 0;
    SDL_GL_SwapWindow(window);
  }
  return 0;
}

// setFrameBufferSize(frameBuffer, width, height): the size a frame buffer
// renders at; script-made buffers get none of their own until they render
// into textures
int KAMOTestSim::_setFrameBufferSize(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("UNN")
  KAMOFrameBuffer* frameBuffer = state.GetObject<KAMOFrameBuffer>(1, true);
  if (frameBuffer) frameBuffer->SetBufferSize(state.GetU32(2, 0), state.GetU32(3, 0));
  return 0;
}

// enqueueButton(device, sensor, down)
int KAMOTestSim::_enqueueButton(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  baso_enqueue_button_event(u8At(state, 1), u8At(state, 2), state.GetBoolean(3, false));
  return 0;
}

// enqueueKey(device, sensor, keyCode, down)
int KAMOTestSim::_enqueueKey(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  baso_enqueue_keyboard_event(u8At(state, 1), u8At(state, 2), state.GetU32(3, 0), state.GetBoolean(4, false));
  return 0;
}

// enqueuePointer(device, sensor, x, y)
int KAMOTestSim::_enqueuePointer(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  baso_enqueue_pointer_event(u8At(state, 1), u8At(state, 2), state.GetInt(3, 0), state.GetInt(4, 0));
  return 0;
}

// enqueueCompass(device, sensor, heading)
int KAMOTestSim::_enqueueCompass(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  if (KAMOInputMgr* input = KAMOInputMgr::Get()) {
    input->EnqueueCompassEvent(u8At(state, 1), u8At(state, 2), state.GetFloat(3, 0));
  }
  return 0;
}

// enqueueJoystick(device, sensor, x, y)
int KAMOTestSim::_enqueueJoystick(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  if (KAMOInputMgr* input = KAMOInputMgr::Get()) {
    input->EnqueueJoystickEvent(u8At(state, 1), u8At(state, 2), state.GetFloat(3, 0), state.GetFloat(4, 0));
  }
  return 0;
}

// enqueueMotion(device, sensor, x, y, z)
int KAMOTestSim::_enqueueMotion(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  if (KAMOInputMgr* input = KAMOInputMgr::Get()) {
    input->EnqueueMotionEvent(u8At(state, 1), u8At(state, 2), state.GetFloat(3, 0), state.GetFloat(4, 0),
                              state.GetFloat(5, 0));
  }
  return 0;
}

// enqueueLocation(device, sensor, three doubles, three floats), in record order
int KAMOTestSim::_enqueueLocation(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  double wide[3] = {state.GetDouble(3, 0), state.GetDouble(4, 0), state.GetDouble(5, 0)};
  float narrow[3] = {state.GetFloat(6, 0), state.GetFloat(7, 0), state.GetFloat(8, 0)};
  if (KAMOInputMgr* input = KAMOInputMgr::Get())
    input->EnqueueLocationEvent(u8At(state, 1), u8At(state, 2), wide, narrow);
  return 0;
}

// enqueueTouch(device, sensor, event, touchId, x, y, time)
int KAMOTestSim::_enqueueTouch(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  if (KAMOInputMgr* input = KAMOInputMgr::Get()) {
    input->EnqueueTouchEvent(u8At(state, 1), u8At(state, 2), state.GetU32(3, 0), state.GetU32(4, 0),
                             state.GetFloat(5, 0), state.GetFloat(6, 0), state.GetFloat(7, 0));
  }
  return 0;
}

// enqueueWheel(device, sensor, delta)
int KAMOTestSim::_enqueueWheel(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  if (KAMOInputMgr* input = KAMOInputMgr::Get()) {
    input->EnqueueWheelEvent(u8At(state, 1), u8At(state, 2), state.GetFloat(3, 0));
  }
  return 0;
}

// reserveInputDevices(count)
int KAMOTestSim::_reserveInputDevices(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  baso_reserve_input_devices(u8At(state, 1));
  return 0;
}

// setInputDevice(device, name)
int KAMOTestSim::_setInputDevice(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  baso_set_input_device(u8At(state, 1), state.GetCString(2, ""));
  return 0;
}

// reserveInputSensors(device, count)
int KAMOTestSim::_reserveInputSensors(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  baso_reserve_input_device_sensors(u8At(state, 1), u8At(state, 2));
  return 0;
}

// setInputSensor(device, sensor, name, type)
int KAMOTestSim::_setInputSensor(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  if (KAMOInputMgr* input = KAMOInputMgr::Get()) {
    input->SetSensor(u8At(state, 1), u8At(state, 2), state.GetCString(3, ""), state.GetU32(4, 0));
  }
  return 0;
}

// recordWindowCalls(): the window callbacks only record their calls
int KAMOTestSim::_recordWindowCalls(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  gWindowCalls.clear();
  baso_set_func_open_window([](const char* title, int width, int height) {
    gWindowCalls.push_back("open " + std::string(title) + " " + std::to_string(width) + "x" + std::to_string(height));
  });
  baso_set_func_enter_fullscreen([] { gWindowCalls.push_back("enter"); });
  baso_set_func_exit_fullscreen([] { gWindowCalls.push_back("exit"); });
  return 0;
}

// clearWindowCallbacks()
int KAMOTestSim::_clearWindowCallbacks(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  baso_set_func_open_window(nullptr);
  baso_set_func_enter_fullscreen(nullptr);
  baso_set_func_exit_fullscreen(nullptr);
  return 0;
}

// getWindowCalls() -> { "open title WxH", "enter", "exit", ... }
int KAMOTestSim::_getWindowCalls(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  lua_createtable(L, static_cast<int>(gWindowCalls.size()), 0);
  for (size_t i = 0; i < gWindowCalls.size(); ++i) {
    lua_pushstring(L, gWindowCalls[i].c_str());
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
  return 1;
}

// getViewSize() -> width, height of the window's frame buffer
int KAMOTestSim::_getViewSize(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!device) return 0;
  lua_pushnumber(L, device->GetDefaultFrameBuffer()->GetBufferWidth());
  lua_pushnumber(L, device->GetDefaultFrameBuffer()->GetBufferHeight());
  return 2;
}

// setViewSize(width, height): the host's call when the window's view changes
int KAMOTestSim::_setViewSize(lua_State* L) {
  KAMOLuaState state(L);
  baso_set_view_size(state.GetInt(1, 0), state.GetInt(2, 0));
  return 0;
}

namespace {
void pushEvent(SDL_Event& event) {
  if (SDL_PushEvent(&event) < 0) SDL_Log("SDL_PushEvent failed: %s", SDL_GetError());
}
}  // namespace

// pushKeyEvent(symbol, down): a key event in the window system's queue
int KAMOTestSim::_pushKeyEvent(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  SDL_Event event{};
  bool down = state.GetBoolean(2, true);
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = static_cast<SDL_Keycode>(state.GetU32(1, 0));
  pushEvent(event);
  return 0;
}

// pushMouseMotion(x, y)
int KAMOTestSim::_pushMouseMotion(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = state.GetInt(1, 0);
  event.motion.y = state.GetInt(2, 0);
  pushEvent(event);
  return 0;
}

// pushMouseButton(button, down)
int KAMOTestSim::_pushMouseButton(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  SDL_Event event{};
  bool down = state.GetBoolean(2, true);
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = state.GetU8(1, SDL_BUTTON_LEFT);
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  pushEvent(event);
  return 0;
}

// pushQuit(): the frame loop ends after its next frame
int KAMOTestSim::_pushQuit(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  SDL_Event event{};
  event.type = SDL_QUIT;
  pushEvent(event);
  return 0;
}

// quitOnFailure(failedCases = 0): once cases failed or a script raised an
// error nobody caught, an open window's frame loop ends after its next frame
// (the test's own quit may never be reached); true when it was asked to
int KAMOTestSim::_quitOnFailure(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  bool failed = state.GetU32(1, 0) > 0 || host_exit_status() != 0;
  bool quit = failed && host_window() != nullptr;
  if (quit) {
    SDL_Event event{};
    event.type = SDL_QUIT;
    pushEvent(event);
  }
  state.PushBoolean(quit);
  return 1;
}

void kamo_register_sim_test_classes() {
  kamo_register_singleton_class<KAMOTestSim>();
  kamo_register_factory_class<KAMOTestRenderable>();
  kamo_register_factory_class<KAMOTestAction>();
  kamo_register_factory_class<KAMOTestNode>();
  kamo_register_factory_class<KAMOTestParticlePlugin>();
}
