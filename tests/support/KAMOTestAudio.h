#pragma once

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaClass.h"

// What the audio script tests drive: a capture of every buffer the output
// callback wrote (after the master volume and the clamp), read back per
// channel, waits in real time while the device plays, and the work the audio
// threads did, against the wall clock.
class KAMOTestAudio : public KAMOGlobalClass<KAMOTestAudio, KAMOLuaObject> {
  KAMO_LUA_SINGLETON_CLASS(KAMOTestAudio)

 public:
  void RegisterClassTable(KAMOLuaState& state) override;
  void OnContextShutdown() override;

 private:
  static int _startCapture(lua_State* L);
  static int _stopCapture(lua_State* L);
  static int _getCapturedFrames(lua_State* L);
  static int _getCaptured(lua_State* L);
  static int _waitForFrames(lua_State* L);
  static int _sleep(lua_State* L);
  static int _getWork(lua_State* L);
};

// Registers the audio test class in the current context.
void kamo_register_audio_test_classes();
