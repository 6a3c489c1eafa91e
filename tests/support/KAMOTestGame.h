#pragma once

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaClass.h"

// What the game's script tests reach of the module runner: the embedded
// modules (chunk names and bytecode), running a range of them in this
// context, and running a chunk of bytecode the way the runner runs a module.
class KAMOTestGame : public KAMOGlobalClass<KAMOTestGame, KAMOLuaObject> {
  KAMO_LUA_SINGLETON_CLASS(KAMOTestGame)

 public:
  void RegisterClassTable(KAMOLuaState& state) override;

 private:
  static int _getModuleCount(lua_State* L);
  static int _getModule(lua_State* L);
  static int _runModules(lua_State* L);
  static int _runChunk(lua_State* L);
};

// Registers the class in the current context.
void kamo_register_game_test_classes();
