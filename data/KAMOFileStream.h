#pragma once

#include "data/KAMOStream.h"
#include "util/RKFileStream.h"

// A script stream over a file of the virtual file layer (so also over files
// inside mounted archives). A stream whose file could not be opened stays
// usable and reads and writes nothing.
class KAMOFileStream : public KAMOStream {
  KAMO_LUA_FACTORY_CLASS(KAMOFileStream)

 public:
  ~KAMOFileStream() override;
  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // Mode: an RKFileStream::Mode.
  bool Open(const char* fileName, uint32_t mode);
  bool Close();

 private:
  static int _close(lua_State* L);
  static int _open(lua_State* L);

  RKFileStream file_;
};
