#include "data/KAMOFileSystem.h"

#include <cstring>
#include <string>

#include "script/KAMOLogMgr.h"
#include "util/RKFileSys.h"
#include "util/RKVfsFileSystem.h"

namespace {

// The names of one kind of entry of the directory at argument 1 (or of the
// working directory) as an array; nothing when it cannot be listed.
int pushNames(KAMOLuaState& state, bool directories) {
  RKDirectoryItr it;
  if (state.HasType(1, LUA_TSTRING)) {
    const char* path = state.GetPath(1, "");
    if (!path || !it.Start(path)) return 0;
  } else {
    it.Start();
  }
  lua_newtable(state);
  int n = 0;
  while (const char* name = directories ? it.NextDirectory() : it.NextFile()) {
    if (directories && (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)) continue;
    state.PushCString(name);
    lua_rawseti(state, -2, ++n);
  }
  return 1;
}

// The answer to a refused file name (logged already): false.
int pushRefused(KAMOLuaState& state) {
  state.PushBoolean(false);
  return 1;
}

}  // namespace

void KAMOFileSystem::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"affirmPath", &_affirmPath},
      {"checkFileExists", &_checkFileExists},
      {"checkPathExists", &_checkPathExists},
      {"copy", &_copy},
      {"deleteDirectory", &_deleteDirectory},
      {"deleteFile", &_deleteFile},
      {"getAbsoluteDirectoryPath", &_getAbsoluteDirectoryPath},
      {"getAbsoluteFilePath", &_getAbsoluteFilePath},
      {"getRelativePath", &_getRelativePath},
      {"getWorkingDirectory", &_getWorkingDirectory},
      {"listDirectories", &_listDirectories},
      {"listFiles", &_listFiles},
      {"mountVirtualDirectory", &_mountVirtualDirectory},
      {"rename", &_rename},
      {"setWorkingDirectory", &_setWorkingDirectory},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

// affirmPath(path): makes every missing directory of the path
int KAMOFileSystem::_affirmPath(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOFileSystem, "")
  if (const char* path = state.GetPath(1, "")) RKFileSys::AffirmPath(path);
  return 0;
}

// checkFileExists(path) -> whether a file (not a directory) is there
int KAMOFileSystem::_checkFileExists(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOFileSystem, "")
  const char* path = state.GetPath(1, "");
  state.PushBoolean(path && RKFileSys::CheckFileExists(path, true));
  return 1;
}

// checkPathExists(path) -> whether a directory is there
int KAMOFileSystem::_checkPathExists(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOFileSystem, "")
  const char* path = state.GetPath(1, "");
  state.PushBoolean(path && RKFileSys::CheckPathExists(path));
  return 1;
}

// copy(source, target) -> whether the file or directory was copied whole
int KAMOFileSystem::_copy(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOFileSystem, "")
  const char* source = state.GetPath(1, "");
  const char* target = state.GetPath(2, "");
  if (!source || !target) return pushRefused(state);
  std::string refusal;
  bool copied = RKFileSys::Copy(source, target, &refusal);
  if (!refusal.empty()) kamo_log(&state, KAMOFileSystem_CopyRefused_SSS, source, target, refusal.c_str());
  state.PushBoolean(copied);
  return 1;
}

// deleteDirectory(path, recursive = false) -> whether no directory is left
int KAMOFileSystem::_deleteDirectory(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOFileSystem, "")
  bool recursive = state.GetBoolean(2, false);
  const char* path = state.GetPath(1, "");
  if (!path) return pushRefused(state);
  state.PushBoolean(RKFileSys::DeleteDirectory(path, recursive, recursive));
  return 1;
}

// deleteFile(path) -> true unless a file is there and stays
int KAMOFileSystem::_deleteFile(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOFileSystem, "")
  const char* path = state.GetPath(1, "");
  if (!path) return pushRefused(state);
  state.PushBoolean(RKFileSys::DeleteFile(path));
  return 1;
}

// getAbsoluteDirectoryPath(path) -> the absolute path, ending in "/"
int KAMOFileSystem::_getAbsoluteDirectoryPath(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOFileSystem, "")
  const char* path = state.GetPath(1, "");
  if (!path) return 0;
  state.PushString(RKVfsFileSystem::Get().GetAbsoluteDirectoryPath(path));
  return 1;
}

// getAbsoluteFilePath(path) -> the absolute, normalised path
int KAMOFileSystem::_getAbsoluteFilePath(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOFileSystem, "")
  const char* path = state.GetPath(1, "");
  if (!path) return 0;
  state.PushString(RKFileSys::GetAbsoluteFilePath(path, true));
  return 1;
}

// getRelativePath(path) -> the path relative to the working directory
int KAMOFileSystem::_getRelativePath(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOFileSystem, "")
  const char* path = state.GetPath(1, "");
  if (!path) return 0;
  state.PushString(RKFileSys::GetRelativePath(path));
  return 1;
}

// getWorkingDirectory() -> the layer's working directory, ending in "/"
int KAMOFileSystem::_getWorkingDirectory(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOFileSystem, "")
  state.PushString(RKVfsFileSystem::Get().GetWorkingDirectory());
  return 1;
}

// listDirectories([path]) -> the names of the subdirectories, or nothing
int KAMOFileSystem::_listDirectories(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOFileSystem, "")
  return pushNames(state, true);
}

// listFiles([path]) -> the names of the files, or nothing
int KAMOFileSystem::_listFiles(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOFileSystem, "")
  return pushNames(state, false);
}

// mountVirtualDirectory(directory, [archive]) -> whether the mount (or its
// removal, without an archive) succeeded
int KAMOFileSystem::_mountVirtualDirectory(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOFileSystem, "")
  const char* directory = state.GetPath(1, "");
  const bool mounting = state.HasType(2, LUA_TSTRING);
  const char* archive = mounting ? state.GetPath(2, "") : nullptr;
  if (!directory || (mounting && !archive)) return pushRefused(state);
  state.PushBoolean(RKFileSys::MountVirtualDirectory(directory, archive));
  return 1;
}

// rename(oldPath, newPath) -> whether the file was renamed
int KAMOFileSystem::_rename(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOFileSystem, "")
  const char* oldPath = state.GetPath(1, "");
  const char* newPath = state.GetPath(2, "");
  if (!oldPath || !newPath) return pushRefused(state);
  std::string refusal;
  bool renamed = RKFileSys::Rename(oldPath, newPath, &refusal);
  if (!refusal.empty()) kamo_log(&state, KAMOFileSystem_RenameRefused_SSS, oldPath, newPath, refusal.c_str());
  state.PushBoolean(renamed);
  return 1;
}

// setWorkingDirectory(path) -> whether the layer's working directory moved
int KAMOFileSystem::_setWorkingDirectory(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMOFileSystem, "")
  const char* path = state.GetPath(1, "");
  state.PushBoolean(path && RKFileSys::SetWorkingDirectory(path));
  return 1;
}
