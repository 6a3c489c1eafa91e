#include "host/KamoRunner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <lua.hpp>  // LUAJIT_VERSION
#include <string>
#include <vector>

#include "host/Baso.h"
#include "host/Host.h"
#include "script/KAMOLuaRuntime.h"
#include "util/RKVfs.h"

namespace {

constexpr const char* kEngineVersion = "0.1.0";

std::vector<const char*> gScripts;
void (*gRegisterClasses)() = nullptr;

void printVersion() { std::printf("kamo %s (%s)\n", kEngineVersion, LUAJIT_VERSION); }

void printUsage(FILE* out) {
  std::fprintf(out,
               "usage: kamo [options] script.lua [more.lua ...]\n"
               "Starts the engine as the game does, then runs the scripts in order in one\n"
               "engine context. While a script has opened a window, the frame loop runs until\n"
               "the window closes or a script calls os.exit. The status is 0 only when every\n"
               "script ran without an error that no script caught.\n"
               "  -h, --help   print this help and exit\n"
               "  --version    print the versions of the engine and of LuaJIT and exit\n"
               "  --           end of the options: every later argument is a script\n");
}

// Reads a whole file through the file layer; on failure, why says why.
bool readWholeFile(const char* path, std::vector<char>& out, std::string& why) {
  RKVfsFile* file = nullptr;
  if (int error = rk_fopen_s(&file, path, "rb")) {
    why = std::strerror(error);
    return false;
  }
  char piece[16384];
  size_t got;
  errno = 0;
  while ((got = rk_fread(piece, 1, sizeof piece, file)) > 0) out.insert(out.end(), piece, piece + got);
  // A folder opens, but reading it fails.
  bool failed = rk_ferror(file) != 0;
  if (failed) why = std::strerror(errno ? errno : EIO);
  rk_fclose(file);
  return !failed;
}

// Runs one file; false when it could not be read or compiled, or raised an
// error no script caught (reported with its traceback). Every failure is
// said on standard error, after what the scripts printed so far.
bool runScript(const char* path) {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  std::vector<char> source;
  std::string why;
  std::fflush(stdout);  // what the scripts printed comes first
  if (!readWholeFile(path, source, why)) {
    std::fprintf(stderr, "kamo: cannot open %s: %s\n", path, why.c_str());
    return false;
  }
  KAMOScopedLuaState state = runtime->GetScopedState();
  std::string chunkName = std::string("@") + path;
  if (luaL_loadbuffer(state, source.data(), source.size(), chunkName.c_str()) != 0) {
    std::fprintf(stderr, "%s\nkamo: %s failed\n", lua_tostring(state, -1), path);
    return false;
  }
  // Always protected here, so one failing file is reported and the rest run.
  runtime->PushTracebackHandler(state);
  lua_insert(state, -2);
  bool ok = lua_pcall(state, 0, 0, -2) == 0;
  kamo_script_error_caught();
  if (!ok) std::fprintf(stderr, "kamo: %s failed\n", path);
  return ok;
}

// What the command line asks for before any script runs.
enum class Request { RUN, HELP, VERSION, MISUSE };

Request readCommandLine(int argc, char** argv) {
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (options && std::strcmp(arg, "--") == 0) {
      options = false;
    } else if (options && (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0)) {
      return Request::HELP;
    } else if (options && std::strcmp(arg, "--version") == 0) {
      return Request::VERSION;
    } else if (options && arg[0] == '-' && arg[1] != '\0') {
      std::fprintf(stderr, "kamo: unknown option %s (kamo --help lists them)\n", arg);
      return Request::MISUSE;
    } else {
      gScripts.push_back(arg);
    }
  }
  if (gScripts.empty()) {
    printUsage(stderr);
    return Request::MISUSE;
  }
  return Request::RUN;
}

}  // namespace

void host_run_game_scripts() {
  if (gRegisterClasses) gRegisterClasses();
  for (const char* path : gScripts) {
    if (!runScript(path)) host_note_script_failure();
  }
  std::fflush(stdout);
}

int kamo_runner_main(int argc, char** argv, void (*registerClasses)()) {
  switch (readCommandLine(argc, argv)) {
    case Request::HELP:
      printUsage(stdout);
      printVersion();
      return 0;
    case Request::VERSION:
      printVersion();
      return 0;
    case Request::MISUSE:
      return 2;
    case Request::RUN:
      break;
  }
  gRegisterClasses = registerClasses;
  return host_main(argc, argv);
}
