#include "host/KamoRunner.h"

#include <cstdio>
#include <string>
#include <vector>

#include "host/Baso.h"
#include "host/Host.h"
#include "script/KAMOLuaRuntime.h"
#include "util/RKVfs.h"

namespace {

std::vector<const char*> gScripts;
void (*gRegisterClasses)() = nullptr;

bool readWholeFile(const char* path, std::vector<char>& out) {
  RKVfsFile* file = rk_fopen(path, "rb");
  if (!file) return false;
  char piece[16384];
  size_t got;
  while ((got = rk_fread(piece, 1, sizeof piece, file)) > 0) out.insert(out.end(), piece, piece + got);
  rk_fclose(file);
  return true;
}

bool runScript(const char* path) {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  std::vector<char> source;
  if (!readWholeFile(path, source)) {
    std::fprintf(stderr, "kamo: cannot open %s\n", path);
    return false;
  }
  KAMOScopedLuaState state = runtime->GetScopedState();
  std::string chunkName = std::string("@") + path;
  if (luaL_loadbuffer(state, source.data(), source.size(), chunkName.c_str()) != 0) {
    std::printf("%s\n", lua_tostring(state, -1));
    return false;
  }
  // Always protected here, so one failing file is reported and the rest run.
  runtime->PushTracebackHandler(state);
  lua_insert(state, -2);
  bool ok = lua_pcall(state, 0, 0, -2) == 0;
  kamo_script_error_caught();
  return ok;
}

}  // namespace

void host_run_game_scripts() {
  if (gRegisterClasses) gRegisterClasses();
  for (const char* path : gScripts) {
    if (!runScript(path)) {
      std::fprintf(stderr, "kamo: %s failed\n", path);
      host_note_script_failure();
    }
  }
  std::fflush(stdout);
}

int kamo_runner_main(int argc, char** argv, void (*registerClasses)()) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kamo script.lua [more.lua ...]\n");
    return 2;
  }
  gScripts.assign(argv + 1, argv + argc);
  gRegisterClasses = registerClasses;
  return host_main(argc, argv);
}
