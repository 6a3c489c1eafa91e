/*
 * Computes a scissor rect's clip rectangle in window space, manages its parent link, and exposes
 * the rect and the parent to Lua. GetScissorRect projects the four corners of mRect through the
 * node's local-to-world matrix and the given world-to-window matrix. It takes their bounding box
 * and clips it by the parent's result, which is computed the same way up the chain. SetParentRect
 * refuses any link that would make that chain loop.
 */
#include "scene/KAMOScissorRect.h"

#include "script/KAMOLogMgr.h"

KAMOScissorRect::~KAMOScissorRect() { mScissorRect.Set(*this, nullptr); }

RKMetaRect<float> KAMOScissorRect::GetScissorRect(const RKMatrix4& worldToWnd) const {
  RKMatrix4 m;
  m.Init(GetLocalToWorldMtx());
  m.Append(worldToWnd);
  const float corners[4][2] = {
      {mRect.xMin, mRect.yMin}, {mRect.xMin, mRect.yMax}, {mRect.xMax, mRect.yMax}, {mRect.xMax, mRect.yMin}};
  RKMetaRect<float> result;
  for (int i = 0; i < 4; ++i) {
    RKMetaVec3D<float> p;
    p.Init(corners[i][0], corners[i][1], 0.0f);
    m.Project(p);
    RKMetaVec2D<float> q;
    q.Init(p.x, p.y);
    // The first corner seeds the box and the rest grow it. For example, corners projecting to
    // (10,20), (10,60), (50,60) and (50,20) give x 10..50 and y 20..60.
    if (i == 0) {
      result.Init(q.x, q.y, q.x, q.y);
    } else {
      result.Grow(q);
    }
  }
  // Each parent recomputes its own box with the same matrix and clips this one, so the walk ends
  // only because SetParentRect keeps the chain free of loops.
  if (const KAMOScissorRect* parent = mScissorRect.Get()) parent->GetScissorRect(worldToWnd).Clip(result);
  return result;
}

bool KAMOScissorRect::SetParentRect(KAMOScissorRect* parent) {
  // Walks from the proposed parent up its chain; meeting this rect means the new link would close
  // a loop. A null parent skips the walk and clears the link.
  for (const KAMOScissorRect* rect = parent; rect; rect = rect->GetParentRect()) {
    if (rect == this) {
      kamo_log(nullptr, KAMOScissorRect_CycleRefused);
      return false;
    }
  }
  mScissorRect.Set(*this, parent);
  return true;
}

// --- Script methods ---

void KAMOScissorRect::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOTransform::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getRect", &_getRect},
      {"setRect", &_setRect},
      {"setScissorRect", &_setScissorRect},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// getRect() -> xMin, yMin, xMax, yMax as set
int KAMOScissorRect::_getRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOScissorRect, "U")
  const RKMetaRect<float>& rect = self->GetRect();
  state.PushFloat(rect.xMin);
  state.PushFloat(rect.yMin);
  state.PushFloat(rect.xMax);
  state.PushFloat(rect.yMax);
  return 4;
}

// setRect(x0 = 0, y0 = 0, x1 = 0, y1 = 0): stored as given; read only when a
// prop draws, so the node is not scheduled
int KAMOScissorRect::_setRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOScissorRect, "U")
  self->SetRect(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f), state.GetFloat(5, 0.0f));
  return 0;
}

// setScissorRect(parent or nil): the rect this one is clipped by
int KAMOScissorRect::_setScissorRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOScissorRect, "U")
  self->SetParentRect(state.GetObject<KAMOScissorRect>(2, true));
  return 0;
}
