#pragma once

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaClass.h"

// The virtual file layer for the script tests, until the engine's own script
// classes for files exist: mounting zip archives, the layer's working
// directory, and writing a zip archive from entries given in a table.
class KAMOTestFiles : public KAMOGlobalClass<KAMOTestFiles, KAMOLuaObject> {
  KAMO_LUA_SINGLETON_CLASS(KAMOTestFiles)

 public:
  void RegisterClassTable(KAMOLuaState& state) override;

 private:
  static int _mount(lua_State* L);
  static int _unmount(lua_State* L);
  static int _chdir(lua_State* L);
  static int _getWorkingDirectory(lua_State* L);
  static int _writeZip(lua_State* L);
};
