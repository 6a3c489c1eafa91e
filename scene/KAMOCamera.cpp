#include "scene/KAMOCamera.h"

#include <cmath>

#include "scene/KAMOViewport.h"
#include "util/RKFloat.h"

using RKFloat::kDegToRad;

namespace {

// A matrix of zeros, for the projections that set only a few elements.
void zero(RKMatrix4& out) {
  for (float& element : out.m) element = 0.0f;
}
}  // namespace

void KAMOCamera::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOTransform::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getBillboardMtx", &_getBillboardMtx}, {"getFarPlane", &_getFarPlane},   {"getFieldOfView", &_getFieldOfView},
      {"getFocalLength", &_getFocalLength},   {"getNearPlane", &_getNearPlane}, {"getProjMtx", &_getProjMtx},
      {"getViewMtx", &_getViewMtx},           {"setFarPlane", &_setFarPlane},   {"setFieldOfView", &_setFieldOfView},
      {"setNearPlane", &_setNearPlane},       {"setOrtho", &_setOrtho},         {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

void KAMOCamera::GetViewMtx(RKMatrix4& out) const { out.Init(GetWorldToLocalMtx()); }

void KAMOCamera::GetBillboardMtx(RKMatrix4& out) const {
  out.Init(GetLocalToWorldMtx());
  out.m[12] = out.m[13] = out.m[14] = 0.0f;
}

float KAMOCamera::GetFocalLength(float width) const { return width * 0.5f * rk_cot(mFieldOfView * 0.5f * kDegToRad); }

// Turned by the viewport's negative rotation, projected, then shifted by the
// viewport's offset in normalised units. Degenerate planes or rectangles give
// infinite or NaN elements, which are handed on.
void KAMOCamera::GetProjMtx(const KAMOViewport& viewport, RKMatrix4& out) const {
  out.RotateZ(-viewport.GetRotation() * kDegToRad);
  RKMetaVec2D<float> k = viewport.GetScale();
  float nearPlane = mNearPlane;
  float farPlane = mFarPlane;
  RKMatrix4 projection;
  zero(projection);
  if (mOrtho) {
    RKMetaRect<float> rect = viewport.GetRect();
    float w = std::fabs(rect.xMax - rect.xMin);
    float h = std::fabs(rect.yMax - rect.yMin);
    projection.m[0] = (2.0f / w) * k.x;
    projection.m[5] = (2.0f / h) * k.y;
    projection.m[10] = -2.0f / (farPlane - nearPlane);
    projection.m[14] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    projection.m[15] = 1.0f;
  } else {
    float f = rk_cot(mFieldOfView * kDegToRad * 0.5f);
    float aspect = viewport.GetAspect();
    projection.m[0] = f * k.x;
    projection.m[5] = aspect * f * k.y;
    projection.m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    projection.m[11] = -1.0f;
    projection.m[14] = 2.0f * nearPlane * farPlane / (nearPlane - farPlane);
  }
  out.Append(projection);
  RKMatrix4 offset;
  offset.Translate(viewport.GetOffset().x, viewport.GetOffset().y, 0.0f);
  out.Append(offset);
}

// getBillboardMtx() -> 16 numbers by columns: the camera's rotation and scale
int KAMOCamera::_getBillboardMtx(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCamera, "U")
  RKMatrix4 matrix;
  self->GetBillboardMtx(matrix);
  return kamo_push_matrix(state, matrix);
}

// getFarPlane() -> distance
int KAMOCamera::_getFarPlane(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCamera, "U")
  state.PushFloat(self->GetFarPlane());
  return 1;
}

// getFieldOfView() -> degrees
int KAMOCamera::_getFieldOfView(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCamera, "U")
  state.PushFloat(self->GetFieldOfView());
  return 1;
}

// getFocalLength(width) -> distance
int KAMOCamera::_getFocalLength(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCamera, "UN")
  state.PushFloat(self->GetFocalLength(state.GetFloat(2, 0.0f)));
  return 1;
}

// getNearPlane() -> distance
int KAMOCamera::_getNearPlane(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCamera, "U")
  state.PushFloat(self->GetNearPlane());
  return 1;
}

// getProjMtx(viewport) -> 16 numbers by columns: the projection a layer with
// this camera and viewport draws with
int KAMOCamera::_getProjMtx(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCamera, "UU")
  KAMOViewport* viewport = state.GetObject<KAMOViewport>(2, true);
  if (!viewport) return 0;
  RKMatrix4 matrix;
  self->GetProjMtx(*viewport, matrix);
  return kamo_push_matrix(state, matrix);
}

// getViewMtx() -> 16 numbers by columns: world to camera space
int KAMOCamera::_getViewMtx(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCamera, "U")
  RKMatrix4 matrix;
  self->GetViewMtx(matrix);
  return kamo_push_matrix(state, matrix);
}

// setFarPlane(far = 10000)
int KAMOCamera::_setFarPlane(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCamera, "Un")
  self->SetFarPlane(state.GetFloat(2, 10000.0f));
  return 0;
}

// setFieldOfView(degrees = 60)
int KAMOCamera::_setFieldOfView(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCamera, "Un")
  self->SetFieldOfView(state.GetFloat(2, 60.0f));
  return 0;
}

// setNearPlane(near = 1)
int KAMOCamera::_setNearPlane(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCamera, "Un")
  self->SetNearPlane(state.GetFloat(2, 1.0f));
  return 0;
}

// setOrtho(flag = true): a value that is no boolean counts as true
int KAMOCamera::_setOrtho(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCamera, "U")
  self->SetOrtho(state.GetBoolean(2, true));
  return 0;
}
