/*
 * Carries a source transform's world position through the source layer's world-to-window matrix
 * and back out through the destination layer's inverse. It then adds the mapped point to the
 * bridge's own world translation. Init drops any old links and then links the source, both layers
 * and their current cameras, so a change in any of them reschedules OnRecompute.
 */
#include "scene/KAMOLayerBridge.h"

#include "scene/KAMOCamera.h"
#include "scene/KAMOLayer.h"
#include "scene/KAMOPartition.h"
#include "scene/KAMOViewport.h"
#include "util/RKAffine3x4.h"

// The node's own destructor drops the links; nothing is scheduled here.
KAMOLayerBridge::~KAMOLayerBridge() {
  source_.Set(*this, nullptr);
  sourceLayer_.Set(*this, nullptr);
  destinationLayer_.Set(*this, nullptr);
  for (KAMORetainedPtr<KAMONode>& camera : cameras_) camera.Set(*this, nullptr);
}

void KAMOLayerBridge::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOTransform::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"init", &_init},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

void KAMOLayerBridge::DropLinks() {
  // Both camera slots are included; empty slots are skipped.
  KAMONode* held[] = {source_.Get(), sourceLayer_.Get(), destinationLayer_.Get(), cameras_[0].Get(), cameras_[1].Get()};
  for (KAMONode* node : held) {
    if (node) ClearNodeLink(node);
  }
}

bool KAMOLayerBridge::Init(KAMOTransformBase* source, KAMOLayer* sourceLayer, KAMOLayer* destinationLayer) {
  // A bridge that followed itself would hold itself alive.
  if (!source || !sourceLayer || !destinationLayer || source == this) return false;
  // All links go first: an object held in two slots (one layer on both ends)
  // keeps its one link.
  DropLinks();
  source_.Set(*this, source);
  sourceLayer_.Set(*this, sourceLayer);
  destinationLayer_.Set(*this, destinationLayer);
  // Cameras are captured now; a camera set on a layer later is not linked until Init runs again.
  cameras_[0].Set(*this, sourceLayer->GetCamera());
  cameras_[1].Set(*this, destinationLayer->GetCamera());
  KAMONode* held[] = {source, sourceLayer, destinationLayer, cameras_[0].Get(), cameras_[1].Get()};
  for (KAMONode* node : held) {
    if (node) SetNodeLink(node);
  }
  // Schedules a recompute so the new mapping applies.
  MarkDirty();
  return true;
}

bool KAMOLayerBridge::MapPoint(const RKMetaVec3D<float>& in, RKMetaVec3D<float>& out) const {
  if (!sourceLayer_ || !destinationLayer_) return false;
  // Window depth carries over into WndToWorld, so depth maps too; the ray direction is discarded.
  RKMetaVec3D<float> wnd = sourceLayer_->WorldToWnd(in);
  RKMetaVec3D<float> direction;
  destinationLayer_->WndToWorld(wnd, out, direction);
  return true;
}

void KAMOLayerBridge::OnRecompute() {
  BuildTransforms();
  if (!source_) return;
  const RKAffine3x4& sourceMtx = source_->GetLocalToWorldMtx();
  // Elements 9 to 11 of the 3x4 affine are its translation.
  RKMetaVec3D<float> place{sourceMtx.m[9], sourceMtx.m[10], sourceMtx.m[11]};
  RKMetaVec3D<float> mapped;
  if (!MapPoint(place, mapped)) return;
  // Added onto the translation BuildTransforms made, so the bridge's own position offsets it from
  // the mapped point.
  mLocalToWorldMtx.m[9] += mapped.x;
  mLocalToWorldMtx.m[10] += mapped.y;
  mLocalToWorldMtx.m[11] += mapped.z;
  InvalidateWorldToLocal();
}

// init(transform, sourceLayer, destinationLayer): all three, or nothing is stored
int KAMOLayerBridge::_init(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLayerBridge, "UUUU")
  KAMOTransformBase* source = state.GetObject<KAMOTransformBase>(2, true);
  KAMOLayer* sourceLayer = state.GetObject<KAMOLayer>(3, true);
  KAMOLayer* destinationLayer = state.GetObject<KAMOLayer>(4, true);
  // A false result is ignored; a refused call keeps the earlier links.
  self->Init(source, sourceLayer, destinationLayer);
  return 0;
}
