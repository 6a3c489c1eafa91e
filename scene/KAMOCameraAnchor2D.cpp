// The camera anchor: a rectangle that follows its parent, for the fitter.
#include "scene/KAMOCameraAnchor2D.h"

#include <utility>

#include "scene/KAMOTransformBase.h"
#include "util/RKAffine3x4.h"

void KAMOCameraAnchor2D::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMONode::RegisterInstanceMethods(state);
  if (lua_istable(state, -1) || lua_isuserdata(state, -1)) {
    state.SetFields({{"INHERIT_LOC", IdOf<KAMOCameraAnchor2D>(INHERIT_LOC)}});
  }
  static const luaL_Reg methods[] = {
      {"setParent", &_setParent},
      {"setRect", &_setRect},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

void KAMOCameraAnchor2D::GetRect(RKMetaRect<float>& out) const {
  out = mRect;
  out.xMin += mLoc.x;
  out.xMax += mLoc.x;
  out.yMin += mLoc.y;
  out.yMax += mLoc.y;
  // A NaN compares false and stays where it is.
  if (out.xMin > out.xMax) std::swap(out.xMin, out.xMax);
  if (out.yMin > out.yMax) std::swap(out.yMin, out.yMax);
}

void KAMOCameraAnchor2D::SetParent(KAMONode* parent) {
  SetAttrLink(IdOf<KAMOCameraAnchor2D>(INHERIT_LOC), parent,
              IdOf<KAMOTransformBase>(KAMOTransformBase::TRANSFORM_TRAIT));
}

void KAMOCameraAnchor2D::OnRecompute() {
  // The parent's rotation and scale are left out: the rectangle only moves.
  if (const RKAffine3x4* parent = GetLinkedValue<const RKAffine3x4*>(IdOf<KAMOCameraAnchor2D>(INHERIT_LOC), nullptr)) {
    mLoc.Init(parent->m[9], parent->m[10], parent->m[11]);
  }
}

// setParent(parent = nil): nil removes the link
int KAMOCameraAnchor2D::_setParent(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCameraAnchor2D, "Uu")
  self->SetParent(state.GetObject<KAMONode>(2, true));
  return 0;
}

// setRect(x0 = 0, y0 = 0, x1 = 0, y1 = 0)
int KAMOCameraAnchor2D::_setRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCameraAnchor2D, "Unnnn")
  self->SetRect(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f), state.GetFloat(5, 0.0f));
  return 0;
}
