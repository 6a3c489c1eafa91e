#pragma once

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaClass.h"

// What the script tests need of the file layer beyond KAMOFileSystem:
// writing a zip archive from entries given in a table.
class KAMOTestFiles : public KAMOGlobalClass<KAMOTestFiles, KAMOLuaObject> {
  KAMO_LUA_SINGLETON_CLASS(KAMOTestFiles)

 public:
  void RegisterClassTable(KAMOLuaState& state) override;

 private:
  static int _writeZip(lua_State* L);
};
