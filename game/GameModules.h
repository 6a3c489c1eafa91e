#pragma once

#include <cstddef>

// One embedded game module: LuaJIT bytecode with its debug information, whose
// chunk name is the module's source path ("kvf/Scene/KVFScene.lua").
struct GameModule {
  const char* chunkName;
  const unsigned char* bytes;
  size_t size;
};

// The embedded modules in the order they run.
size_t game_module_count();
const GameModule& game_module(size_t index);

// Runs one module to completion in the current context, as a plain chunk
// through the host interface; an error it raises is reported with the chunk
// name, line and traceback, and the next module still runs.
void game_run_module(const GameModule& module);
