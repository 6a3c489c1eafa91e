#include "tests/support/KAMOTestFiles.h"

#include <string>
#include <vector>

#include "tests/support/ZipFixture.h"
#include "util/RKVfs.h"
#include "util/RKVfsFileSystem.h"

void KAMOTestFiles::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"mount", &_mount},       {"unmount", &_unmount},
      {"chdir", &_chdir},       {"getWorkingDirectory", &_getWorkingDirectory},
      {"writeZip", &_writeZip}, {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

// mount(dir, archivePath) -> whether the archive now serves the directory
int KAMOTestFiles::_mount(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("SS")
  int result = RKVfsFileSystem::Get().MountVirtualDirectory(state.GetCString(1, ""), state.GetCString(2, ""));
  state.PushBoolean(result == 0);
  return 1;
}

// unmount(dir) -> true
int KAMOTestFiles::_unmount(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("S")
  state.PushBoolean(RKVfsFileSystem::Get().MountVirtualDirectory(state.GetCString(1, ""), nullptr) == 0);
  return 1;
}

// chdir(dir) -> whether the layer's working directory moved there
int KAMOTestFiles::_chdir(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("S")
  state.PushBoolean(rk_chdir(state.GetCString(1, "")) == 0);
  return 1;
}

// getWorkingDirectory() -> the layer's working directory, ending with '/'
int KAMOTestFiles::_getWorkingDirectory(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  state.PushString(RKVfsFileSystem::Get().GetWorkingDirectory());
  return 1;
}

// writeZip(path, { {name = ..., data = ..., deflate = bool}, ... }) -> whether
// the archive was written (through the layer)
int KAMOTestFiles::_writeZip(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("ST")
  std::vector<ZipFixtureEntry> entries;
  for (int n = 1; state.PushIndexedFieldIfType(2, n, LUA_TTABLE); ++n) {
    ZipFixtureEntry entry;
    entry.name = state.GetFieldString(-1, "name", "");
    entry.data = state.GetFieldString(-1, "data", "");
    entry.deflate = state.GetFieldBoolean(-1, "deflate", false);
    state.PopValues(1);
    entries.push_back(entry);
  }
  std::string bytes = buildZip(entries);
  RKVfsFile* file = rk_fopen(state.GetCString(1, ""), "wb");
  bool written = file && rk_fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file && rk_fclose(file) != 0) written = false;
  state.PushBoolean(written);
  return 1;
}
