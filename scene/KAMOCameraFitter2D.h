#pragma once

#include <cstdint>
#include <set>

#include "scene/KAMOCameraAnchor2D.h"
#include "script/KAMORetainedPtr.h"
#include "sim/KAMOAction.h"
#include "sim/KAMONode.h"
#include "util/RKMetaRect.h"
#include "util/RKMetaVec.h"

class KAMOTransform;
class KAMOViewport;

// An action that keeps a 2D camera framing a set of anchors: each step it
// fits the view of its viewport around the union of the anchors' rectangles
// (grown to a minimum size), optionally keeps that view inside world bounds,
// and moves the camera's location and scale towards the result by a damped
// fraction. The fit can also be set by hand (setFitLoc, setFitScale), which
// stops the anchors from driving it. It runs until stopped.
class KAMOCameraFitter2D : public KAMOAction, public virtual KAMONode {
  KAMO_LUA_FACTORY_CLASS(KAMOCameraFitter2D)

 public:
  enum FitMode : uint32_t {
    FITTING_MODE_SEEK_LOC = 1,
    FITTING_MODE_SEEK_SCALE = 2,
    FITTING_MODE_APPLY_ANCHORS = 4,
    FITTING_MODE_APPLY_BOUNDS = 8,
    FITTING_MODE_DEFAULT = 7,
    FITTING_MODE_MASK = 15,
  };

  KAMOCameraFitter2D() = default;
  ~KAMOCameraFitter2D() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  bool IsDone() override { return false; }

  void InsertAnchor(KAMOCameraAnchor2D* anchor);
  void RemoveAnchor(KAMOCameraAnchor2D* anchor);
  uint32_t GetAnchorCount() const { return static_cast<uint32_t>(mAnchors.size()); }
  // Drops every anchor, the camera and the viewport.
  void Clear();
  void SetCamera(KAMOTransform* camera) { mCamera.Set(*this, camera); }
  void SetViewport(KAMOViewport* viewport) { mViewport.Set(*this, viewport); }
  KAMOTransform* GetCamera() const { return mCamera.Get(); }
  KAMOViewport* GetViewport() const { return mViewport.Get(); }

  // Bounds as given (not ordered); also turns FITTING_MODE_APPLY_BOUNDS on.
  void SetBounds(const RKMetaRect<float>& bounds);
  uint32_t GetFitMode() const { return mFitMode; }
  void SetFitMode(uint32_t mode) { mFitMode |= mode; }
  void ClearFitMode(uint32_t mask) { mFitMode &= ~mask; }
  // 0 puts the camera on the target at once, 1 (or more) never moves it.
  void SetDamper(float damper) { mDamper = damper; }
  // The smallest width and height of the anchors' rectangle.
  void SetMin(float min) { mMin = min; }

  // A fit set by hand: the anchors stop driving it; with snap the camera is
  // put on the new target at once.
  void SetFitLoc(float x, float y, bool snap);
  void SetFitScale(float scale, bool snap);
  const RKMetaVec3D<float>& GetFitLoc() const { return mFitLoc; }
  float GetFitScale() const { return mFitScale; }
  const RKMetaVec3D<float>& GetTargetLoc() const { return mTargetLoc; }
  float GetTargetScale() const { return mTargetScale; }
  // How far the camera (location and x scale) is from the target.
  float GetFitDistance() const;

  void SnapToTargetLoc(KAMOTransform& camera) const;
  void SnapToTargetScale(KAMOTransform& camera) const;
  // The union of the anchors' rectangles, clipped to the bounds when they
  // apply and grown to the minimum size; requires at least one anchor.
  void GetAnchorRect(RKMetaRect<float>& out) const;
  void UpdateFit();
  void UpdateTarget();

 protected:
  void OnUpdate(float step) override;
  void OnRecompute() override;

 private:
  // The part of the world a camera at the origin with scale 1 shows.
  RKMetaRect<float> GetWorldView() const;

  static int _clearAnchors(lua_State* L);
  static int _clearFitMode(lua_State* L);
  static int _getFitDistance(lua_State* L);
  static int _getFitLoc(lua_State* L);
  static int _getFitMode(lua_State* L);
  static int _getFitScale(lua_State* L);
  static int _getTargetLoc(lua_State* L);
  static int _getTargetScale(lua_State* L);
  static int _insertAnchor(lua_State* L);
  static int _removeAnchor(lua_State* L);
  static int _setBounds(lua_State* L);
  static int _setCamera(lua_State* L);
  static int _setDamper(lua_State* L);
  static int _setFitLoc(lua_State* L);
  static int _setFitMode(lua_State* L);
  static int _setFitScale(lua_State* L);
  static int _setMin(lua_State* L);
  static int _setViewport(lua_State* L);
  static int _snapToTarget(lua_State* L);

  KAMORetainedPtr<KAMOTransform> mCamera;
  KAMORetainedPtr<KAMOViewport> mViewport;
  // Ordered by address, as the step activates them.
  std::set<KAMOCameraAnchor2D*> mAnchors;
  RKMetaVec3D<float> mFitLoc{0.0f, 0.0f, 0.0f};
  float mFitScale = 1.0f;
  RKMetaVec3D<float> mTargetLoc{0.0f, 0.0f, 0.0f};
  float mTargetScale = 1.0f;
  // Until set, an empty rectangle at the origin.
  RKMetaRect<float> mBounds{0.0f, 0.0f, 0.0f, 0.0f};
  float mMin = 0.0f;
  float mDamper = 0.0f;
  uint32_t mFitMode = FITTING_MODE_DEFAULT;
};
