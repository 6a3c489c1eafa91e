// The cost of crossing from scripts into native methods, and of an object's
// life, against a plain native function as the floor.
#include <benchmark/benchmark.h>

#include "bench/BenchContext.h"
#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaRuntime.h"
#include "tests/support/KAMOTestObject.h"

namespace {

lua_State* scriptState() {
  static lua_State* L = [] {
    lua_State* state = bench_context();
    lua_register(state, "plainAdd", [](lua_State* s) {
      lua_pushnumber(s, lua_tonumber(s, 2) + lua_tonumber(s, 3));
      return 1;
    });
    luaL_dostring(state, "benchObject = KAMOTestObject.new()");
    return state;
  }();
  return L;
}

void runLoop(benchmark::State& state, const char* body) {
  lua_State* L = scriptState();
  std::string source = "local o = benchObject local n = ... for i = 1, n do " + std::string(body) + " end";
  luaL_loadstring(L, source.c_str());
  int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
  constexpr int kCalls = 10000;
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
    lua_pushinteger(L, kCalls);
    lua_call(L, 1, 0);
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
  luaL_unref(L, LUA_REGISTRYINDEX, chunk);
}

void BM_PlainNativeFunction(benchmark::State& state) { runLoop(state, "plainAdd(o, i, 1)"); }

void BM_MethodCallChecked(benchmark::State& state) {
  scriptState();
  KAMOLogMgr::Get()->SetArgumentCheckingEnabled(true);
  runLoop(state, "o:add(i, 1)");
}

void BM_MethodCallUnchecked(benchmark::State& state) {
  scriptState();
  KAMOLogMgr::Get()->SetArgumentCheckingEnabled(false);
  runLoop(state, "o:add(i, 1)");
  KAMOLogMgr::Get()->SetArgumentCheckingEnabled(true);
}

void BM_CreateAndCollectObject(benchmark::State& state) {
  lua_State* L = scriptState();
  for (auto _ : state) {
    luaL_dostring(L, "for i = 1, 1000 do KAMOTestObject.new() end collectgarbage('collect')");
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

}  // namespace

BENCHMARK(BM_PlainNativeFunction);
BENCHMARK(BM_MethodCallChecked);
BENCHMARK(BM_MethodCallUnchecked);
BENCHMARK(BM_CreateAndCollectObject);
