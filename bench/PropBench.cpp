// 10,000 sprites of one texture in a layer, every one moved each frame, as
// the layer benchmark's bunnies: the node update of the moved props (ns per
// prop in the thread's CPU time, against a bare loop writing the same
// locations) and the draw calls
// of the layer's render into the recording GL back end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/BenchContext.h"
#include "gfx/KAMOGfxDevice.h"
#include "scene/KAMOLayer.h"
#include "scene/KAMOProp.h"
#include "scene/KAMOTransform.h"
#include "script/KAMOLuaState.h"
#include "sim/KAMONodeMgr.h"

namespace {

constexpr int kProps = 10000;
constexpr float kWidth = 1024;
constexpr float kHeight = 768;

// The layer and its props, built by a script as a game builds them.
struct Bunnies {
  KAMOLayer* layer = nullptr;
  std::vector<KAMOProp*> props;
};

Bunnies makeBunnies(lua_State* L) {
  const char* chunk = R"(
    local W, H, count = ...
    local viewport = KAMOViewport.new()
    viewport:setSize(0, 0, W, H)
    viewport:setScale(W, -H)
    viewport:setOffset(-1, 1)
    local layer = KAMOLayer.new()
    layer:setViewport(viewport)
    local deck = KAMOGfxQuad2D.new()
    deck:setRect(-16, -16, 16, 16)
    local props = {}
    for i = 1, count do
      local prop = KAMOProp.new()
      prop:setDeck(deck)
      prop:setLoc((i * 37) % W, (i * 53) % H)
      layer:insertProp(prop)
      props[i] = prop
    end
    benchBunnies = { layer = layer, props = props }
    return layer, props
  )";
  Bunnies bunnies;
  if (luaL_loadstring(L, chunk) != 0) {
    std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
    lua_pop(L, 1);
    return bunnies;
  }
  lua_pushnumber(L, kWidth);
  lua_pushnumber(L, kHeight);
  lua_pushinteger(L, kProps);
  if (lua_pcall(L, 3, 2, 0) != 0) {
    std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
    lua_pop(L, 1);
    return bunnies;
  }
  KAMOLuaState state(L);
  bunnies.layer = state.GetObject<KAMOLayer>(-2, false);
  for (int i = 1; i <= kProps; ++i) {
    lua_rawgeti(L, -1, i);
    bunnies.props.push_back(state.GetObject<KAMOProp>(-1, false));
    lua_pop(L, 1);
  }
  lua_pop(L, 2);
  return bunnies;
}

struct Location {
  float x, y, dx, dy;
};

// One frame's movement, bouncing at the window's edges.
void move(std::vector<Location>& locations) {
  for (Location& l : locations) {
    l.x += l.dx;
    l.y += l.dy;
    if (l.x < 0 || l.x > kWidth) l.dx = -l.dx;
    if (l.y < 0 || l.y > kHeight) l.dy = -l.dy;
  }
}

void BM_PropUpdate10000(benchmark::State& state) {
  BenchRecordingDevice recording;
  KAMOGfxDevice* device = &recording.Device();
  Bunnies bunnies = makeBunnies(bench_context());
  if (!bunnies.layer) {
    state.SkipWithError("no layer");
    return;
  }
  std::vector<Location> locations(kProps);
  for (int i = 0; i < kProps; ++i) {
    locations[i] = {static_cast<float>((i * 37) % 1024), static_cast<float>((i * 53) % 768),
                    static_cast<float>(i % 7 - 3), static_cast<float>(i % 5 - 2)};
  }
  KAMONodeMgr::Get()->Update();
  device->SetViewRect(RKMetaRect<float>{0, 0, kWidth, kHeight});

  double updateSeconds = 0;
  double bareSeconds = 0;
  uint32_t drawCalls = 0;
  for (auto _ : state) {
    double start = bench_thread_seconds();
    move(locations);
    benchmark::DoNotOptimize(locations.data());
    bareSeconds += bench_thread_seconds() - start;

    start = bench_thread_seconds();
    for (int i = 0; i < kProps; ++i) bunnies.props[i]->SetLoc(locations[i].x, locations[i].y, 0);
    KAMONodeMgr::Get()->Update();
    updateSeconds += bench_thread_seconds() - start;

    uint32_t before = device->GetDrawCount();
    bunnies.layer->Render();
    device->Flush();
    drawCalls = device->GetDrawCount() - before;
    recording.Recorder().Clear();
  }
  double frames = static_cast<double>(state.iterations());
  state.counters["ns_per_prop"] = updateSeconds * 1e9 / (frames * kProps);
  state.counters["bare_ns_per_prop"] = bareSeconds * 1e9 / (frames * kProps);
  state.counters["draw_calls"] = drawCalls;
  lua_pushnil(bench_context());
  lua_setglobal(bench_context(), "benchBunnies");
}
BENCHMARK(BM_PropUpdate10000)->Unit(benchmark::kMillisecond);

// The floor of a script's setLoc: the same native move, with no check of
// argument types or of where the userdata came from (it trusts the props).
int uncheckedSetLoc(lua_State* L) {
  auto* base = *static_cast<RTTIBase**>(lua_touserdata(L, 1));
  RTTIBase::CastTo<KAMOTransform>(base)->SetLoc(static_cast<float>(lua_tonumber(L, 2)),
                                                static_cast<float>(lua_tonumber(L, 3)), 0.0f);
  return 0;
}

// The script side of setLoc: the bunnies' props moved by a Lua loop, against
// the same loop calling the unchecked setter (vs_floor) and an empty Lua
// function (ns per call, thread CPU).
void BM_SetLocFromScript(benchmark::State& state) {
  lua_State* L = bench_context();
  Bunnies bunnies = makeBunnies(L);
  const char* chunk = R"(
    local props, unchecked, empty = benchBunnies.props, ..., function() end
    local function loop(f)
      for i = 1, #props do f(props[i], i, i) end
    end
    return function() loop(props[1].setLoc) end, function() loop(unchecked) end, function() loop(empty) end
  )";
  if (!bunnies.layer || luaL_loadstring(L, chunk) != 0) {
    state.SkipWithError("no props");
    return;
  }
  lua_pushcfunction(L, &uncheckedSetLoc);
  if (lua_pcall(L, 1, 3, 0) != 0) {
    state.SkipWithError("no loops");
    return;
  }
  int top = lua_gettop(L);
  auto timed = [L, top](int function) {
    lua_pushvalue(L, top - 3 + function);
    double start = bench_thread_seconds();
    lua_call(L, 0, 0);
    return bench_thread_seconds() - start;
  };
  double setLocSeconds = 0;
  double floorSeconds = 0;
  double emptySeconds = 0;
  for (auto _ : state) {
    setLocSeconds += timed(1);
    KAMONodeMgr::Get()->Update();
    floorSeconds += timed(2);
    KAMONodeMgr::Get()->Update();
    emptySeconds += timed(3);
  }
  lua_settop(L, top - 3);
  double calls = static_cast<double>(state.iterations()) * kProps;
  state.counters["ns_per_setLoc"] = setLocSeconds * 1e9 / calls;
  state.counters["vs_floor"] = setLocSeconds / floorSeconds;
  state.counters["ns_per_empty_call"] = emptySeconds * 1e9 / calls;
  lua_pushnil(L);
  lua_setglobal(L, "benchBunnies");
}
BENCHMARK(BM_SetLocFromScript)->Unit(benchmark::kMillisecond);

}  // namespace
