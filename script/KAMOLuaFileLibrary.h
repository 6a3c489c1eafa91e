#pragma once

#include "script/KAMOLuaState.h"

struct RKVfsFile;

// The script state's own file access over the virtual file layer. The VM's
// io library opens files with the C runtime directly, so it would neither
// see mounted archives nor the layer's working directory: Install replaces
// every io function and file method (with the VM's 5.1 behaviour), the
// standard streams, os.remove and os.rename. A script then reads files inside
// a mounted archive exactly like plain files; opening one for writing fails
// with a message. Chunks load through KAMOLuaChunkLoader.
class KAMOLuaFileLibrary {
 public:
  // Call right after the standard libraries are opened.
  static void Install(KAMOLuaState& state);

  // rk_fopen with errno telling why it failed, also below a mount, where the
  // layer itself sets none: EROFS for writing, ENOENT for a missing entry.
  static RKVfsFile* OpenFile(const char* path, const char* mode);
  // Whether a mode lets the file be changed.
  static bool IsWriteMode(const char* mode);
  // Why a file name with a zero byte in it is refused (kamo_path_refused).
  static constexpr const char* kZeroInName = "the file name holds a zero byte";
};
