// Fuzzes the reader of saved object graphs: any text, run within the
// reader's bounds, either loads or is refused with a logged reason, and
// what loaded serializes again. A context holds only the script runtime and
// the reader's own classes, as a tool that reads saves would.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "script/KAMOContextGlobals.h"
#include "script/KAMODeserializer.h"
#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaRuntime.h"
#include "script/KAMOSerializer.h"

namespace {

lua_State* openContext() {
  KAMOContextGlobals::SetCurrent(KAMOContextGlobals::Create());
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Affirm();
  KAMOLogMgr* log = KAMOLogMgr::Affirm();
  runtime->OpenState();
  runtime->OpenStandardLibraries();
  log->RegisterDefaultMessages();
  log->SetLogLevel(KAMOLogMgr::LOG_NONE);
  kamo_register_singleton_class<KAMOLuaRuntime>();
  kamo_register_factory_class<KAMODeserializer>();
  kamo_register_singleton_class<KAMOLogMgr>();
  kamo_register_factory_class<KAMOSerializer>();
  return runtime->GetMainState().Get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lua_State* L = openContext();
  if (size > (1u << 16)) return 0;
  KAMOLuaState state(L);
  lua_settop(L, 0);
  int results = KAMODeserializer::LoadChunk(state, reinterpret_cast<const char*>(data), size, "fuzz input");
  if (results < 0 && lua_gettop(L) != 0) std::abort();  // a refusal pushes nothing
  if (results > 0) {
    // What loaded writes out again.
    lua_getglobal(L, "KAMOSerializer");
    lua_getfield(L, -1, "serializeToString");
    lua_pushvalue(L, 1);
    if (lua_pcall(L, 1, 1, 0) != 0) std::abort();
  }
  lua_settop(L, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
