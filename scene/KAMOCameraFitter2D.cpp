/*
 * Keeps a 2D camera framing a set of anchors, driven once per node pass. OnUpdate marks the fitter
 * dirty and orders the anchors' recompute before its own; OnRecompute then runs UpdateFit (the
 * anchors' union, scaled and centred against the viewport's view) and UpdateTarget (that fit,
 * squeezed into the bounds when they apply), and finally moves the camera part of the way to the
 * target. The camera and the viewport are held through retained pointers, and each anchor is
 * acquired once while in the set and released when it leaves it. Setting the fit by hand clears
 * FITTING_MODE_APPLY_ANCHORS, so UpdateFit stops overwriting it.
 */
#include "scene/KAMOCameraFitter2D.h"

#include "scene/KAMOTransform.h"
#include "scene/KAMOViewport.h"
#include "util/RKAffine3x4.h"
#include "util/RKFloat.h"
#include "util/RKGeometry.h"
#include "util/RKMatrix4.h"

using RKFloat::kDegToRad;

namespace {

// Degrees to radians through the single-precision value of pi / 180.

float centreOf(float min, float max) { return min + (max - min) * 0.5f; }

// Width as a positive number whatever the order of the edges, so unnormalized rectangles still
// give a usable ratio.
float widthOf(const RKMetaRect<float>& r) { return r.xMax > r.xMin ? r.xMax - r.xMin : r.xMin - r.xMax; }

// Grows one axis to at least min, about its centre.
void growTo(float min, float& lo, float& hi) {
  // Example: min 10, lo 2, hi 6 gives extent 4 and grow 3, so the axis becomes -1..9.
  float extent = hi > lo ? hi - lo : lo - hi;
  if (extent >= min) return;
  float grow = (min - extent) * 0.5f;
  lo -= grow;
  hi += grow;
}

}  // namespace

// Releases every anchor, the camera and the viewport so nothing stays retained after the fitter is
// gone.
KAMOCameraFitter2D::~KAMOCameraFitter2D() { Clear(); }

// The fitter is both an action and a node, so both bases fill in the class table.
void KAMOCameraFitter2D::RegisterClassTable(KAMOLuaState& state) {
  KAMOAction::RegisterClassTable(state);
  KAMONode::RegisterClassTable(state);
}

void KAMOCameraFitter2D::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOAction::RegisterInstanceMethods(state);
  KAMONode::RegisterInstanceMethods(state);
  state.SetFields({
      {"FITTING_MODE_SEEK_LOC", FITTING_MODE_SEEK_LOC},
      {"FITTING_MODE_SEEK_SCALE", FITTING_MODE_SEEK_SCALE},
      {"FITTING_MODE_APPLY_ANCHORS", FITTING_MODE_APPLY_ANCHORS},
      {"FITTING_MODE_APPLY_BOUNDS", FITTING_MODE_APPLY_BOUNDS},
      {"FITTING_MODE_DEFAULT", FITTING_MODE_DEFAULT},
      {"FITTING_MODE_MASK", FITTING_MODE_MASK},
  });
  static const luaL_Reg methods[] = {
      {"clearAnchors", &_clearAnchors},
      {"clearFitMode", &_clearFitMode},
      {"getFitDistance", &_getFitDistance},
      {"getFitLoc", &_getFitLoc},
      {"getFitMode", &_getFitMode},
      {"getFitScale", &_getFitScale},
      {"getTargetLoc", &_getTargetLoc},
      {"getTargetScale", &_getTargetScale},
      {"insertAnchor", &_insertAnchor},
      {"removeAnchor", &_removeAnchor},
      {"setBounds", &_setBounds},
      {"setCamera", &_setCamera},
      {"setDamper", &_setDamper},
      {"setFitLoc", &_setFitLoc},
      {"setFitMode", &_setFitMode},
      {"setFitScale", &_setFitScale},
      {"setMin", &_setMin},
      {"setViewport", &_setViewport},
      {"snapToTarget", &_snapToTarget},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

void KAMOCameraFitter2D::InsertAnchor(KAMOCameraAnchor2D* anchor) {
  // A null or already present anchor is ignored, so each anchor is acquired exactly once.
  if (!anchor || !mAnchors.insert(anchor).second) return;
  AcquireMember(anchor);
}

void KAMOCameraFitter2D::RemoveAnchor(KAMOCameraAnchor2D* anchor) {
  // Only an anchor that was in the set is released, matching the single acquire in InsertAnchor.
  if (mAnchors.erase(anchor) == 0) return;
  ReleaseMember(anchor);
}

void KAMOCameraFitter2D::Clear() {
  while (!mAnchors.empty()) {
    // Each anchor is erased before it is released, so the set no longer holds it when
    // ReleaseMember runs.
    KAMOCameraAnchor2D* anchor = *mAnchors.begin();
    mAnchors.erase(mAnchors.begin());
    ReleaseMember(anchor);
  }
  mCamera.Set(*this, nullptr);
  mViewport.Set(*this, nullptr);
}

void KAMOCameraFitter2D::SetBounds(const RKMetaRect<float>& bounds) {
  mBounds = bounds;
  SetFitMode(FITTING_MODE_APPLY_BOUNDS);
}

void KAMOCameraFitter2D::SetFitLoc(float x, float y, bool snap) {
  mFitLoc.x = x;
  mFitLoc.y = y;
  // Without clearing this bit the next UpdateFit would replace the hand-set location with the
  // anchors' fit.
  ClearFitMode(FITTING_MODE_APPLY_ANCHORS);
  UpdateTarget();
  // UpdateTarget runs first so the snap uses the new target; it leaves the target as it was when
  // no viewport is set.
  if (snap && mCamera) SnapToTargetLoc(*mCamera.Get());
}

void KAMOCameraFitter2D::SetFitScale(float scale, bool snap) {
  mFitScale = scale;
  ClearFitMode(FITTING_MODE_APPLY_ANCHORS);
  UpdateTarget();
  if (snap && mCamera) SnapToTargetScale(*mCamera.Get());
}

float KAMOCameraFitter2D::GetFitDistance() const {
  if (!mCamera) return 0.0f;
  const RKMetaVec3D<float>& loc = mCamera->GetLoc();
  // The scale is treated as a third axis, so camera (0, 0) scale 1 and target (3, 4) scale 1 are 5
  // apart.
  RKMetaVec3D<float> camera{loc.x, loc.y, mCamera->GetScl().x};
  RKMetaVec3D<float> target{mTargetLoc.x, mTargetLoc.y, mTargetScale};
  return rk_dist_vec_vec(camera, target);
}

void KAMOCameraFitter2D::SnapToTargetLoc(KAMOTransform& camera) const {
  camera.SetLoc(mTargetLoc.x, mTargetLoc.y, mTargetLoc.z);
}

void KAMOCameraFitter2D::SnapToTargetScale(KAMOTransform& camera) const {
  camera.SetScl(mTargetScale, mTargetScale, 1.0f);
}

RKMetaRect<float> KAMOCameraFitter2D::GetWorldView() const {
  RKMatrix4 identity;
  identity.Ident();
  RKMatrix4 wndToWorld;
  // With an identity camera matrix the viewport's rectangle maps to what a camera at the origin
  // with scale 1 shows; callers check mViewport first.
  mViewport->GetWndToWorldMtx(wndToWorld, identity);
  RKMetaRect<float> view = mViewport->GetRect();
  wndToWorld.TransformRect(view);
  view.Normalize();
  return view;
}

void KAMOCameraFitter2D::GetAnchorRect(RKMetaRect<float>& out) const {
  // The first anchor seeds the union, which is why at least one anchor is required.
  auto anchor = mAnchors.begin();
  (*anchor)->GetRect(out);
  for (++anchor; anchor != mAnchors.end(); ++anchor) {
    RKMetaRect<float> r;
    (*anchor)->GetRect(r);
    out.GrowRect(r);
  }
  // Clipping comes before growing, so the minimum size can push the rectangle beyond the bounds.
  if (mFitMode & FITTING_MODE_APPLY_BOUNDS) mBounds.Clip(out);
  if (mMin > 0.0f) {
    growTo(mMin, out.xMin, out.xMax);
    growTo(mMin, out.yMin, out.yMax);
  }
}

void KAMOCameraFitter2D::UpdateFit() {
  // With no anchors or no viewport the previous fit is kept unchanged.
  if (!(mFitMode & FITTING_MODE_APPLY_ANCHORS) || mAnchors.empty() || !mViewport) return;
  mFitLoc.Init(0.0f, 0.0f, 0.0f);
  mFitScale = 1.0f;
  RKMetaRect<float> anchors;
  GetAnchorRect(anchors);
  RKMetaRect<float> view = GetWorldView();
  RKMetaRect<float> fit = view;
  // The fit starts as the unscaled view and is fitted around the anchors; its width over the
  // view's width becomes the scale, e.g. a view 320 wide fitted out to 640 gives scale 2.
  anchors.FitOutside(fit);
  mFitScale = widthOf(fit) / widthOf(view);
  mFitLoc.Init(centreOf(fit.xMin, fit.xMax), centreOf(fit.yMin, fit.yMax), 0.0f);
}

void KAMOCameraFitter2D::UpdateTarget() {
  if (!mViewport) return;
  mTargetLoc = mFitLoc;
  mTargetScale = mFitScale;
  if (!(mFitMode & FITTING_MODE_APPLY_BOUNDS)) return;

  // The camera's z rotation is in degrees; without a camera the fitted view is taken as unrotated.
  float rotation = mCamera ? mCamera->GetRot().z * kDegToRad : 0.0f;
  RKAffine3x4 fitView;
  fitView.ScRoTr(mFitScale, mFitScale, 1.0f, 0.0f, 0.0f, rotation, mFitLoc.x, mFitLoc.y, 0.0f);
  RKMetaRect<float> world = GetWorldView();
  RKMetaRect<float> shown = world;
  // The rotated view is replaced by its axis-aligned box, so a turned camera is bounded by the box
  // around what it shows.
  fitView.TransformRect(shown);
  shown.Normalize();
  mBounds.FitInside(shown);
  // The scale and the centre are read back from the shown box after the bounds have adjusted it.
  mTargetScale = widthOf(shown) / widthOf(world);
  mTargetLoc.Init(centreOf(shown.xMin, shown.xMax), centreOf(shown.yMin, shown.yMax), 0.0f);
}

void KAMOCameraFitter2D::OnUpdate(float) {
  // Marking dirty is what makes OnRecompute run in this pass.
  MarkDirty();
  // The anchors follow their parents first, in the same node pass.
  for (KAMOCameraAnchor2D* anchor : mAnchors) anchor->ActivateBefore(this);
}

void KAMOCameraFitter2D::OnRecompute() {
  UpdateFit();
  UpdateTarget();
  KAMOTransform* camera = mCamera.Get();
  if (!camera) return;
  // A fixed fraction per recompute, whatever the step's length.
  float k = 1.0f - RKFloat::Clamp(mDamper, 0.0f, 1.0f);
  const RKMetaVec3D<float>& loc = camera->GetLoc();
  float x = loc.x + (mTargetLoc.x - loc.x) * k;
  float y = loc.y + (mTargetLoc.y - loc.y) * k;
  float s = camera->GetScl().x;
  s += (mTargetScale - s) * k;
  // The camera's own z is kept, and only the x scale is read, so the y scale is forced to match
  // it.
  camera->SetLoc(x, y, loc.z);
  camera->SetScl(s, s, 1.0f);
}

// clearAnchors(): also lets go of the camera and the viewport
int KAMOCameraFitter2D::_clearAnchors(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCameraFitter2D, "U")
  self->Clear();
  return 0;
}

// clearFitMode(mask = FITTING_MODE_MASK)
int KAMOCameraFitter2D::_clearFitMode(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCameraFitter2D, "Un")
  self->ClearFitMode(state.GetU32(2, FITTING_MODE_MASK));
  return 0;
}

// getFitDistance(): from the camera to the target; 0 without a camera
int KAMOCameraFitter2D::_getFitDistance(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCameraFitter2D, "U")
  state.PushFloat(self->GetFitDistance());
  return 1;
}

// getFitLoc(): x, y
int KAMOCameraFitter2D::_getFitLoc(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCameraFitter2D, "U")
  state.PushFloat(self->GetFitLoc().x);
  state.PushFloat(self->GetFitLoc().y);
  return 2;
}

// getFitMode()
int KAMOCameraFitter2D::_getFitMode(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCameraFitter2D, "U")
  state.PushU32(self->GetFitMode());
  return 1;
}

// getFitScale()
int KAMOCameraFitter2D::_getFitScale(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCameraFitter2D, "U")
  state.PushFloat(self->GetFitScale());
  return 1;
}

// getTargetLoc(): x, y
int KAMOCameraFitter2D::_getTargetLoc(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCameraFitter2D, "U")
  state.PushFloat(self->GetTargetLoc().x);
  state.PushFloat(self->GetTargetLoc().y);
  return 2;
}

// getTargetScale()
int KAMOCameraFitter2D::_getTargetScale(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCameraFitter2D, "U")
  state.PushFloat(self->GetTargetScale());
  return 1;
}

// insertAnchor(anchor): once per anchor
int KAMOCameraFitter2D::_insertAnchor(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCameraFitter2D, "UU")
  self->InsertAnchor(state.GetObject<KAMOCameraAnchor2D>(2, true));
  return 0;
}

// removeAnchor(anchor)
int KAMOCameraFitter2D::_removeAnchor(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCameraFitter2D, "UU")
  self->RemoveAnchor(state.GetObject<KAMOCameraAnchor2D>(2, true));
  return 0;
}

// setBounds(xMin, yMin, xMax, yMax): without four numbers the bounds stop
// applying (and the old values stay)
int KAMOCameraFitter2D::_setBounds(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCameraFitter2D, "Unnnn")
  if (!state.VerifyParamTypes(2, "NNNN", true)) {
    self->ClearFitMode(FITTING_MODE_APPLY_BOUNDS);
    return 0;
  }
  RKMetaRect<float> bounds;
  bounds.Init(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f), state.GetFloat(5, 0.0f));
  // SetBounds also turns FITTING_MODE_APPLY_BOUNDS on.
  self->SetBounds(bounds);
  return 0;
}

// setCamera(transform = nil): anything but a transform detaches the camera
int KAMOCameraFitter2D::_setCamera(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCameraFitter2D, "Uu")
  self->SetCamera(state.GetObject<KAMOTransform>(2, true));
  return 0;
}

// setDamper(damper = 0): the share of the distance left after each step
int KAMOCameraFitter2D::_setDamper(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCameraFitter2D, "Un")
  self->SetDamper(state.GetFloat(2, 0.0f));
  return 0;
}

// setFitLoc(x = 0, y = 0, snap = false)
int KAMOCameraFitter2D::_setFitLoc(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCameraFitter2D, "Unnb")
  self->SetFitLoc(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetBoolean(4, false));
  return 0;
}

// setFitMode(mode = FITTING_MODE_DEFAULT): adds the bits
int KAMOCameraFitter2D::_setFitMode(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCameraFitter2D, "Un")
  self->SetFitMode(state.GetU32(2, FITTING_MODE_DEFAULT));
  return 0;
}

// setFitScale(scale = 1, snap = false)
int KAMOCameraFitter2D::_setFitScale(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCameraFitter2D, "Unb")
  self->SetFitScale(state.GetFloat(2, 1.0f), state.GetBoolean(3, false));
  return 0;
}

// setMin(min = 0)
int KAMOCameraFitter2D::_setMin(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCameraFitter2D, "Un")
  self->SetMin(state.GetFloat(2, 0.0f));
  return 0;
}

// setViewport(viewport = nil): anything but a viewport detaches it
int KAMOCameraFitter2D::_setViewport(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCameraFitter2D, "Uu")
  self->SetViewport(state.GetObject<KAMOViewport>(2, true));
  return 0;
}

// snapToTarget(transform = the camera): location and scale at once
int KAMOCameraFitter2D::_snapToTarget(lua_State* L) {
  KAMO_LUA_SETUP(KAMOCameraFitter2D, "Uu")
  KAMOTransform* transform = state.GetObject<KAMOTransform>(2, true);
  // With no transform given, the fitter's own camera is snapped; with neither, nothing happens.
  if (!transform) transform = self->GetCamera();
  if (!transform) return 0;
  // Both snaps use the target as last computed, without running UpdateFit or UpdateTarget first.
  self->SnapToTargetLoc(*transform);
  self->SnapToTargetScale(*transform);
  return 0;
}
