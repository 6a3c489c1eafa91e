#pragma once

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaClass.h"

// The file operations of the virtual file layer for scripts: paths against
// the layer's working directory, zip archives mounted as directories,
// existence tests, directories made and listed, copy, rename and delete.
// Called with a dot; a missing string argument counts as "".
class KAMOFileSystem : public KAMOGlobalClass<KAMOFileSystem, KAMOLuaObject> {
  KAMO_LUA_SINGLETON_CLASS(KAMOFileSystem)

 public:
  void RegisterClassTable(KAMOLuaState& state) override;

 private:
  static int _affirmPath(lua_State* L);
  static int _checkFileExists(lua_State* L);
  static int _checkPathExists(lua_State* L);
  static int _copy(lua_State* L);
  static int _deleteDirectory(lua_State* L);
  static int _deleteFile(lua_State* L);
  static int _getAbsoluteDirectoryPath(lua_State* L);
  static int _getAbsoluteFilePath(lua_State* L);
  static int _getRelativePath(lua_State* L);
  static int _getWorkingDirectory(lua_State* L);
  static int _listDirectories(lua_State* L);
  static int _listFiles(lua_State* L);
  static int _mountVirtualDirectory(lua_State* L);
  static int _rename(lua_State* L);
  static int _setWorkingDirectory(lua_State* L);
};
