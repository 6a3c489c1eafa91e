#include "gfx/KAMORenderMgr.h"

#include <vector>

#include "gfx/KAMOFrameBuffer.h"
#include "gfx/KAMOGfxDevice.h"
#include "script/KAMOHold.h"
#include "script/KAMOLibraryScope.h"

namespace {

// ancestors: the tables being walked, outermost first.
void walk(KAMOLuaState& state, int index, std::vector<const void*>& ancestors,
          const std::function<void(KAMOLuaObject*)>& visit) {
  if (!lua_istable(state, index)) return;
  const void* table = lua_topointer(state, index);
  for (const void* ancestor : ancestors) {
    if (ancestor == table) return;
  }
  if (!lua_checkstack(state, 2)) return;
  ancestors.push_back(table);
  for (int i = 1;; ++i) {
    lua_rawgeti(state, index, i);
    int type = lua_type(state, -1);
    if (type == LUA_TUSERDATA) {
      if (KAMOLuaObject* object = state.GetObject<KAMOLuaObject>(-1, false)) visit(object);
    } else if (type == LUA_TTABLE) {
      walk(state, state.StackTop(), ancestors, visit);
    } else {
      lua_pop(state, 1);
      break;
    }
    lua_pop(state, 1);
  }
  ancestors.pop_back();
}

}  // namespace

void KAMORenderMgr::WalkTable(KAMOLuaState& state, int index, const std::function<void(KAMOLuaObject*)>& visit) {
  std::vector<const void*> ancestors;
  walk(state, state.ToAbsoluteIndex(index), ancestors, visit);
}

uint32_t KAMORenderMgr::CurrentRenderCount() {
  KAMORenderMgr* manager = Get();
  return manager ? manager->renderCount_ : 0;
}

void KAMORenderMgr::Render() {
  // Nothing is drawn, nor counted, before a window and its context exist.
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!device || !device->HasContext()) return;
  // A script called back while the frame is drawn must not unwind through
  // it: the frame is finished, with no more scripts, and the error goes on
  // afterwards.
  KAMOLibraryScope frame;
  device->ResetDrawCount();
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!bufferTable_.IsEmpty() && runtime && runtime->GetMainState().IsValid()) {
    KAMOScopedLuaState state = runtime->GetScopedState();
    bufferTable_.PushTo(state);
    WalkTable(state, -1, [](KAMOLuaObject* object) {
      if (auto* frameBuffer = dynamic_cast<KAMOFrameBuffer*>(object)) {
        KAMOHold<KAMOLuaObject> hold(object);
        frameBuffer->Render();
      }
    });
  }
  device->GetDefaultFrameBuffer()->Render();
  performanceDrawCount_ = device->GetDrawCount();
  ++renderCount_;
  frame.RaiseCaught();
}

void KAMORenderMgr::SetBufferTable(KAMOLuaState& state, int index) { bufferTable_.Assign(state, index); }

bool KAMORenderMgr::PushBufferTable(KAMOLuaState& state) { return bufferTable_.PushTo(state); }

// --- Script class ---

void KAMORenderMgr::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"getBufferTable", &_getBufferTable},
      {"getPerformanceDrawCount", &_getPerformanceDrawCount},
      {"setBufferTable", &_setBufferTable},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

// getBufferTable() -> the buffer table, or nil
int KAMORenderMgr::_getBufferTable(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMORenderMgr, "")
  self->PushBufferTable(state);
  return 1;
}

// getPerformanceDrawCount() -> the draw calls of the last frame
int KAMORenderMgr::_getPerformanceDrawCount(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMORenderMgr, "")
  state.PushU32(self->GetPerformanceDrawCount());
  return 1;
}

// setBufferTable(value): the off-screen frame buffers rendered before the
// window, in order; nil empties it
int KAMORenderMgr::_setBufferTable(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMORenderMgr, "")
  self->SetBufferTable(state, 1);
  return 0;
}
