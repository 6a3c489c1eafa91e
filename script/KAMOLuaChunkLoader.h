#pragma once

#include <string>

#include "script/KAMOLuaState.h"

// Script chunks read through the virtual file layer: loadfile, dofile,
// package.searchpath and the Lua searcher of require (package.loaders[2]),
// so modules load from mounted archives like plain files. The searchers for
// native modules stay the VM's.
class KAMOLuaChunkLoader {
 public:
  // Call right after the standard libraries are opened.
  static void Install(KAMOLuaState& state);

  // Loads a file of source or bytecode (mode as for load: "b", "t", "bt" or
  // null); a null path reads standard input. Pushes the chunk and returns 0,
  // or pushes a message and returns the error status.
  static int LoadFile(lua_State* L, const char* path, const char* mode);

  // The first readable file that a template of the ';'-separated list gives
  // for name, with sep in name replaced by rep; else false, with the list of
  // files tried in the form require reports.
  static bool SearchPath(const char* name, const char* templates, const char* sep, const char* rep, std::string& found,
                         std::string& tried);
};
