#pragma once

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaClass.h"

// The host side of the game's test build (mistvale_test). With
// KVF_TEST_DRIVER=<file.lua> set, the frame loop fast-forwards: every frame
// moves the engine clock (and so device time) by exactly one simulation step,
// never waits, renders one frame in N (and every frame a grab waits for), and
// after the game's last module the driver library runs that file as a
// coroutine in the game's own script state. Scripts see the frame count, the
// wall time and an image comparison for golden screenshots, and may name a
// shell command to run at a step of the shutdown after the scripts have
// ended (to end the display there, say).
class KAMOTestHost : public KAMOGlobalClass<KAMOTestHost, KAMOLuaObject> {
  KAMO_LUA_SINGLETON_CLASS(KAMOTestHost)

 public:
  void RegisterClassTable(KAMOLuaState& state) override;

  // Pixels of two images whose channels differ by more than the tolerance;
  // -1 when either cannot be read or their sizes differ.
  static int64_t CountDifferingPixels(const char* pathA, const char* pathB, uint32_t tolerance);
  // Runs command (with the shell, waiting for it) when the shutdown reaches
  // step ("window teardown", "video end"); an empty command runs nothing.
  static void RunAtEndStep(const char* step, const char* command);

 private:
  static int _getFrames(lua_State* L);
  static int _getWallTime(lua_State* L);
  static int _getRenderInterval(lua_State* L);
  static int _compareImages(lua_State* L);
  static int _runAtEndStep(lua_State* L);
};

// Installs the test build's hooks when KVF_TEST_DRIVER is set; without it
// the test build runs as the game does.
void mistvale_test_install();
