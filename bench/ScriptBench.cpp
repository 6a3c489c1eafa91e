// The cost of crossing from scripts into native methods, and of an object's
// life. Two floors run beside the engine's calls in the same loop: a plain
// native function, and a method on a userdata with a flat metatable
// (luaL_checkudata and the same signature check), the plain C API's best.
// Each engine call reports its time over both ("vs_plain", "vs_floor").
#include <benchmark/benchmark.h>

#include <chrono>
#include <new>
#include <string>

#include "bench/BenchContext.h"
#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaRuntime.h"
#include "tests/support/KAMOTestObject.h"

namespace {

// The flat-metatable userdata of the second floor.
struct FloorObject {
  double x = 0, y = 0;
};
constexpr const char* kFloorType = "BenchFloor";

bool floorSignature(lua_State* L, const char* signature) {
  for (int i = 0; signature[i]; ++i) {
    int expected = signature[i] == 'U' ? LUA_TUSERDATA : LUA_TNUMBER;
    if (lua_type(L, i + 1) != expected) return false;
  }
  return true;
}

int floorAdd(lua_State* L) {
  if (!floorSignature(L, "UNN")) return 0;
  luaL_checkudata(L, 1, kFloorType);
  lua_pushnumber(L, lua_tonumber(L, 2) + lua_tonumber(L, 3));
  return 1;
}

int floorSetLoc(lua_State* L) {
  if (!floorSignature(L, "UNN")) return 0;
  auto* self = static_cast<FloorObject*>(luaL_checkudata(L, 1, kFloorType));
  self->x = lua_tonumber(L, 2);
  self->y = lua_tonumber(L, 3);
  return 0;
}

int floorGetLoc(lua_State* L) {
  if (!floorSignature(L, "U")) return 0;
  auto* self = static_cast<FloorObject*>(luaL_checkudata(L, 1, kFloorType));
  lua_pushnumber(L, self->x);
  lua_pushnumber(L, self->y);
  return 2;
}

void pushFloorObject(lua_State* L) {
  new (lua_newuserdata(L, sizeof(FloorObject))) FloorObject();
  if (luaL_newmetatable(L, kFloorType)) {
    const luaL_Reg methods[] = {
        {"add", floorAdd}, {"setLoc", floorSetLoc}, {"getLoc", floorGetLoc}, {nullptr, nullptr}};
    luaL_register(L, nullptr, methods);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
  }
  lua_setmetatable(L, -2);
}

lua_State* scriptState() {
  static lua_State* L = [] {
    lua_State* state = bench_context();
    lua_register(state, "plainAdd", [](lua_State* s) {
      lua_pushnumber(s, lua_tonumber(s, 2) + lua_tonumber(s, 3));
      return 1;
    });
    pushFloorObject(state);
    lua_setglobal(state, "floorObject");
    luaL_dostring(state, "benchObject = KAMOTestObject.new()");
    return state;
  }();
  return L;
}

constexpr int kCalls = 10000;

// A loop of kCalls runs of body, with o the object and i the count.
struct Loop {
  Loop(const char* object, const char* body) : L(scriptState()) {
    std::string source =
        "local o = " + std::string(object) + " local n = ... for i = 1, n do " + std::string(body) + " end";
    luaL_loadstring(L, source.c_str());
    chunk = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  ~Loop() { luaL_unref(L, LUA_REGISTRYINDEX, chunk); }
  double Run() {
    auto start = std::chrono::steady_clock::now();
    lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
    lua_pushinteger(L, kCalls);
    lua_call(L, 1, 0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  lua_State* L;
  int chunk;
};

void runLoop(benchmark::State& state, const char* body) {
  Loop loop("benchObject", body);
  for (auto _ : state) loop.Run();
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// The engine's call timed alone, the plain function and the flat-metatable
// method of the same shape run in turns with it.
void runBesideFloors(benchmark::State& state, const char* body, const char* plainBody) {
  Loop engine("benchObject", body), floor("floorObject", body), plain("benchObject", plainBody);
  double engineTime = 0, floorTime = 0, plainTime = 0;
  for (auto _ : state) {
    double seconds = engine.Run();
    state.SetIterationTime(seconds);
    engineTime += seconds;
    floorTime += floor.Run();
    plainTime += plain.Run();
  }
  state.counters["vs_floor"] = engineTime / floorTime;
  state.counters["vs_plain"] = engineTime / plainTime;
  state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_PlainNativeFunction(benchmark::State& state) { runLoop(state, "plainAdd(o, i, 1)"); }

void BM_FlatMetatableMethod(benchmark::State& state) {
  Loop loop("floorObject", "o:add(i, 1)");
  for (auto _ : state) loop.Run();
  state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_MethodCallChecked(benchmark::State& state) {
  scriptState();
  KAMOLogMgr::Get()->SetArgumentCheckingEnabled(true);
  runBesideFloors(state, "o:add(i, 1)", "plainAdd(o, i, 1)");
}

void BM_MethodCallUnchecked(benchmark::State& state) {
  scriptState();
  KAMOLogMgr::Get()->SetArgumentCheckingEnabled(false);
  runBesideFloors(state, "o:add(i, 1)", "plainAdd(o, i, 1)");
  KAMOLogMgr::Get()->SetArgumentCheckingEnabled(true);
}

// A setter of two numbers and a getter of two, checked.
void BM_SetLocChecked(benchmark::State& state) {
  scriptState();
  runBesideFloors(state, "o:setLoc(i, 1)", "plainAdd(o, i, 1)");
}

void BM_GetLocChecked(benchmark::State& state) {
  scriptState();
  runBesideFloors(state, "local x, y = o:getLoc()", "plainAdd(o, i, 1)");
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
BENCHMARK(BM_FlatMetatableMethod);
BENCHMARK(BM_MethodCallChecked)->UseManualTime();
BENCHMARK(BM_MethodCallUnchecked)->UseManualTime();
BENCHMARK(BM_SetLocChecked)->UseManualTime();
BENCHMARK(BM_GetLocChecked)->UseManualTime();
BENCHMARK(BM_CreateAndCollectObject);
