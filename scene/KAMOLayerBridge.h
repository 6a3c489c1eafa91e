#pragma once

#include "scene/KAMOTransform.h"
#include "script/KAMORetainedPtr.h"
#include "util/RKMetaVec.h"

class KAMOLayer;

// A transform that carries a place from one layer into another: its world
// matrix is its own transform moved to where the source transform shows on
// screen, seen from the destination layer's camera. A prop in a HUD layer
// parented to a bridge follows an object of the scene layer, whatever the
// two cameras do. The bridge updates whenever one of its three objects (or
// the layers' cameras set at init) changes; without them it is a plain
// transform.
class KAMOLayerBridge : public virtual KAMOTransform {
  KAMO_LUA_FACTORY_CLASS(KAMOLayerBridge)

 public:
  KAMOLayerBridge() = default;
  ~KAMOLayerBridge() override;

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // Takes all three or nothing (false).
  bool Init(KAMOTransformBase* source, KAMOLayer* sourceLayer, KAMOLayer* destinationLayer);
  KAMOTransformBase* GetSource() const { return source_.Get(); }
  KAMOLayer* GetSourceLayer() const { return sourceLayer_.Get(); }
  KAMOLayer* GetDestinationLayer() const { return destinationLayer_.Get(); }
  // A world point of the source layer as a world point of the destination
  // layer, through the window; false (out untouched) without both layers.
  bool MapPoint(const RKMetaVec3D<float>& in, RKMetaVec3D<float>& out) const;

 protected:
  void OnRecompute() override;

 private:
  // Removes the node links from every object held.
  void DropLinks();

  static int _init(lua_State* L);

  KAMORetainedPtr<KAMOTransformBase> source_;
  KAMORetainedPtr<KAMOLayer> sourceLayer_;
  KAMORetainedPtr<KAMOLayer> destinationLayer_;
  // The layers' cameras at init, linked too, so moving a camera moves the
  // bridge.
  KAMORetainedPtr<KAMONode> cameras_[2];
};
