#include "scene/KAMOViewport.h"

#include <cmath>

#include "util/RKFloat.h"

using RKFloat::kDegToRad;

KAMOViewport::KAMOViewport() { Init(0.0f, 0.0f, 1.0f, 1.0f); }

void KAMOViewport::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getAspect", &_getAspect},     {"getNormToWndMtx", &_getNormToWndMtx},
      {"getProjMtx", &_getProjMtx},   {"getRect", &_getRect},
      {"getScale", &_getScale},       {"setOffset", &_setOffset},
      {"setRotation", &_setRotation}, {"setScale", &_setScale},
      {"setSize", &_setSize},         {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

void KAMOViewport::SetRect(float x0, float y0, float x1, float y1) { Init(x0, y0, x1, y1); }

void KAMOViewport::SetScale(float x, float y) {
  mScale.Init(x, y);
  mXScaleSet = x != 0.0f;
  mYScaleSet = y != 0.0f;
}

float KAMOViewport::Width() const { return std::fabs(xMax - xMin); }
float KAMOViewport::Height() const { return std::fabs(yMax - yMin); }
float KAMOViewport::RotationRadians() const { return mRotation * kDegToRad; }

float KAMOViewport::GetAspect() const { return Width() / Height(); }

RKMetaVec2D<float> KAMOViewport::GetScale() const {
  if (mXScaleSet && mYScaleSet) return {Width() / mScale.x, Height() / mScale.y};
  if (mXScaleSet) {
    float s = Width() / mScale.x;
    return {s, s};
  }
  if (mYScaleSet) {
    float s = Height() / mScale.y;
    return {s, s};
  }
  return {1.0f, 1.0f};
}

// Normalised y grows upward, window y downward.
void KAMOViewport::GetNormToWndMtx(RKMatrix4& out) const {
  float hw = Width() * 0.5f;
  float hh = Height() * 0.5f;
  out.Scale(hw, -hh, 1.0f);
  RKMatrix4 move;
  move.Translate(xMin + hw, yMin + hh, 0.0f);
  out.Append(move);
}

void KAMOViewport::GetProjMtx(RKMatrix4& out) const {
  RKMetaVec2D<float> s = GetScale();
  out.RotateZ(-RotationRadians());
  RKMatrix4 step;
  step.Scale(2.0f * s.x / Width(), 2.0f * s.y / Height(), -1.0f);
  out.Append(step);
  step.Translate(mOffset.x, mOffset.y, 0.0f);
  out.Append(step);
}

void KAMOViewport::GetInvProjMtx(RKMatrix4& out) const {
  RKMetaVec2D<float> s = GetScale();
  out.Translate(-mOffset.x, -mOffset.y, 0.0f);
  RKMatrix4 step;
  step.Scale(Width() / (2.0f * s.x), Height() / (2.0f * s.y), -1.0f);
  out.Append(step);
  step.RotateZ(RotationRadians());
  out.Append(step);
}

void KAMOViewport::GetWndToWorldMtx(RKMatrix4& out, const RKMatrix4& view) const {
  float hw = Width() * 0.5f;
  float hh = Height() * 0.5f;
  out.Translate(-hw - xMin, -hh - yMin, 0.0f);
  RKMatrix4 step;
  step.Scale(1.0f / hw, -1.0f / hh, 1.0f);
  out.Append(step);
  GetInvProjMtx(step);
  out.Append(step);
  // A view without an inverse adds no step of its own.
  if (step.Inverse(view)) out.Append(step);
}

int kamo_push_matrix(KAMOLuaState& state, const RKMatrix4& matrix) {
  for (float element : matrix.m) state.PushFloat(element);
  return 16;
}

// getAspect() -> |width| / |height|
int KAMOViewport::_getAspect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOViewport, "U")
  state.PushFloat(self->GetAspect());
  return 1;
}

// getNormToWndMtx() -> 16 numbers by columns: normalised to window coordinates
int KAMOViewport::_getNormToWndMtx(lua_State* L) {
  KAMO_LUA_SETUP(KAMOViewport, "U")
  RKMatrix4 matrix;
  self->GetNormToWndMtx(matrix);
  return kamo_push_matrix(state, matrix);
}

// getProjMtx() -> 16 numbers by columns: world (view space) to normalised coordinates
int KAMOViewport::_getProjMtx(lua_State* L) {
  KAMO_LUA_SETUP(KAMOViewport, "U")
  RKMatrix4 matrix;
  self->GetProjMtx(matrix);
  return kamo_push_matrix(state, matrix);
}

// getRect() -> xMin, yMin, xMax, yMax
int KAMOViewport::_getRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOViewport, "U")
  RKMetaRect<float> rect = self->GetRect();
  state.PushFloat(rect.xMin);
  state.PushFloat(rect.yMin);
  state.PushFloat(rect.xMax);
  state.PushFloat(rect.yMax);
  return 4;
}

// getScale() -> x, y: window units per world unit
int KAMOViewport::_getScale(lua_State* L) {
  KAMO_LUA_SETUP(KAMOViewport, "U")
  RKMetaVec2D<float> scale = self->GetScale();
  state.PushFloat(scale.x);
  state.PushFloat(scale.y);
  return 2;
}

// setOffset(x, y): shift after projection, in normalised units
int KAMOViewport::_setOffset(lua_State* L) {
  KAMO_LUA_SETUP(KAMOViewport, "UNN")
  self->SetOffset(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f));
  return 0;
}

// setRotation(degrees = 0)
int KAMOViewport::_setRotation(lua_State* L) {
  KAMO_LUA_SETUP(KAMOViewport, "Un")
  self->SetRotation(state.GetFloat(2, 0.0f));
  return 0;
}

// setScale(x, y): world units across the width and height; 0 follows the
// other axis. Checked even while argument checking is off.
int KAMOViewport::_setScale(lua_State* L) {
  KAMO_LUA_SETUP(KAMOViewport, "U")
  if (!state.VerifyParamTypes(1, "UNN", true)) return 0;
  self->SetScale(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f));
  return 0;
}

// setSize(width, height), or setSize(x0, y0, x1, y1): the window rectangle,
// taken as given. Checked even while argument checking is off.
int KAMOViewport::_setSize(lua_State* L) {
  KAMO_LUA_SETUP(KAMOViewport, "U")
  if (!state.VerifyParamTypes(1, "UNN", true)) return 0;
  float a = state.GetFloat(2, 0.0f);
  float b = state.GetFloat(3, 0.0f);
  if (state.VerifyParamTypes(4, "NN", false)) {
    self->SetRect(a, b, state.GetFloat(4, 0.0f), state.GetFloat(5, 0.0f));
  } else {
    self->SetRect(0.0f, 0.0f, a, b);
  }
  return 0;
}
