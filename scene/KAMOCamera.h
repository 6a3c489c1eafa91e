#pragma once

#include "scene/KAMOTransform.h"
#include "util/RKMatrix4.h"

class KAMOViewport;

// The eye of a layer: a transform (placed, turned and zoomed like any other)
// with a field of view, near and far planes and an orthographic switch. The
// layer takes its view matrix from the camera's world-to-local matrix, its
// billboard matrix from the camera's rotation, and its projection from the
// camera and the layer's viewport. The camera's own fields are read only when
// a projection is built, so setting them schedules nothing.
class KAMOCamera : public virtual KAMOTransform {
  KAMO_LUA_FACTORY_CLASS(KAMOCamera)

 public:
  KAMOCamera() = default;

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  void GetViewMtx(RKMatrix4& out) const;
  void GetBillboardMtx(RKMatrix4& out) const;
  void GetProjMtx(const KAMOViewport& viewport, RKMatrix4& out) const;
  // The distance at which width world units span the field of view.
  float GetFocalLength(float width) const;

  float GetFieldOfView() const { return mFieldOfView; }
  float GetNearPlane() const { return mNearPlane; }
  float GetFarPlane() const { return mFarPlane; }
  bool IsOrtho() const { return mOrtho; }
  void SetFieldOfView(float degrees) { mFieldOfView = degrees; }
  void SetNearPlane(float distance) { mNearPlane = distance; }
  void SetFarPlane(float distance) { mFarPlane = distance; }
  void SetOrtho(bool ortho) { mOrtho = ortho; }

 private:
  static int _getBillboardMtx(lua_State* L);
  static int _getFarPlane(lua_State* L);
  static int _getFieldOfView(lua_State* L);
  static int _getFocalLength(lua_State* L);
  static int _getNearPlane(lua_State* L);
  static int _getProjMtx(lua_State* L);
  static int _getViewMtx(lua_State* L);
  static int _setFarPlane(lua_State* L);
  static int _setFieldOfView(lua_State* L);
  static int _setNearPlane(lua_State* L);
  static int _setOrtho(lua_State* L);

  float mFieldOfView = 60.0f;
  float mNearPlane = 1.0f;
  float mFarPlane = 10000.0f;
  bool mOrtho = false;
};
