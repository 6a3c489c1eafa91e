#include "data/KAMOFileStream.h"

KAMOFileStream::~KAMOFileStream() { Close(); }

void KAMOFileStream::RegisterClassTable(KAMOLuaState& state) {
  KAMOStream::RegisterClassTable(state);
  state.SetFields({
      {"APPEND", RKFileStream::APPEND},
      {"READ", RKFileStream::READ},
      {"READ_WRITE", RKFileStream::READ_WRITE},
      {"READ_WRITE_AFFIRM", RKFileStream::READ_WRITE_AFFIRM},
      {"READ_WRITE_NEW", RKFileStream::READ_WRITE_NEW},
      {"WRITE", RKFileStream::WRITE},
  });
}

void KAMOFileStream::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOStream::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {{"close", &_close}, {"open", &_open}, {nullptr, nullptr}};
  luaL_register(state, nullptr, methods);
}

bool KAMOFileStream::Open(const char* fileName, uint32_t mode) {
  Close();
  bool opened = file_.Open(fileName, mode);
  SetStream(&file_);
  return opened;
}

bool KAMOFileStream::Close() {
  SetStream(nullptr);
  return file_.Close();
}

// close() -> false when the file met an error, such as written data that
// could not be flushed to a full disk
int KAMOFileStream::_close(lua_State* L) {
  KAMO_LUA_SETUP(KAMOFileStream, "U")
  state.PushBoolean(self->Close());
  return 1;
}

// open(fileName = "", mode = READ) -> whether the file was opened
int KAMOFileStream::_open(lua_State* L) {
  KAMO_LUA_SETUP(KAMOFileStream, "US")
  const char* path = state.GetPath(2, "");
  state.PushBoolean(path && self->Open(path, state.GetU32(3, RKFileStream::READ)));
  return 1;
}
