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

template <typename T>
void KAMOLayerBridge::SetDependency(KAMORetainedPtr<T>& slot, T* object) {
  if (slot.Get() == object) return;
  if (slot) ClearNodeLink(slot.Get());
  slot.Set(*this, object);
  if (object) SetNodeLink(object);
  MarkDirty();
}

void KAMOLayerBridge::LinkCameras(bool link) {
  KAMOLayer* layers[2] = {sourceLayer_.Get(), destinationLayer_.Get()};
  for (int i = 0; i < 2; ++i) {
    KAMONode* camera = link && layers[i] ? layers[i]->GetCamera() : nullptr;
    // A camera shared by both layers, or bridged itself, is linked once.
    if (camera == source_.Get() || (i == 1 && camera == cameras_[0].Get())) camera = nullptr;
    SetDependency(cameras_[i], camera);
  }
}

bool KAMOLayerBridge::Init(KAMOTransformBase* source, KAMOLayer* sourceLayer, KAMOLayer* destinationLayer) {
  if (!source || !sourceLayer || !destinationLayer) return false;
  LinkCameras(false);
  SetDependency(source_, source);
  SetDependency(sourceLayer_, sourceLayer);
  SetDependency(destinationLayer_, destinationLayer);
  LinkCameras(true);
  return true;
}

bool KAMOLayerBridge::MapPoint(const RKMetaVec3D<float>& in, RKMetaVec3D<float>& out) const {
  if (!sourceLayer_ || !destinationLayer_) return false;
  RKMetaVec3D<float> wnd = sourceLayer_->WorldToWnd(in);
  RKMetaVec3D<float> direction;
  destinationLayer_->WndToWorld(wnd, out, direction);
  return true;
}

void KAMOLayerBridge::OnRecompute() {
  BuildTransforms();
  if (!source_) return;
  const RKAffine3x4& sourceMtx = source_->GetLocalToWorldMtx();
  RKMetaVec3D<float> place{sourceMtx.m[9], sourceMtx.m[10], sourceMtx.m[11]};
  RKMetaVec3D<float> mapped;
  if (!MapPoint(place, mapped)) return;
  mLocalToWorldMtx.m[9] += mapped.x;
  mLocalToWorldMtx.m[10] += mapped.y;
  mLocalToWorldMtx.m[11] += mapped.z;
  mWorldToLocalMtx.Inverse(mLocalToWorldMtx);
}

// init(transform, sourceLayer, destinationLayer): all three, or nothing is stored
int KAMOLayerBridge::_init(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLayerBridge, "UUUU")
  KAMOTransformBase* source = state.GetObject<KAMOTransformBase>(2, true);
  KAMOLayer* sourceLayer = state.GetObject<KAMOLayer>(3, true);
  KAMOLayer* destinationLayer = state.GetObject<KAMOLayer>(4, true);
  self->Init(source, sourceLayer, destinationLayer);
  return 0;
}
