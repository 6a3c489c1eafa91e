#pragma once

#include "util/RKAffine3x4.h"
#include "util/RKMetaRect.h"

class KAMOTransformBase;

// The query a prop's surface gathering receives: an area in world space, the
// sampler's own transform, and, for the prop being asked (the source prim),
// the area brought into that prop's model space and the transform from its
// model space into the sampler's space.
class KAMOSurfaceSampler2D {
 public:
  KAMOSurfaceSampler2D();

  // The query area in world space and the transform from the world into the
  // sampler's space; they hold for every prim asked afterwards.
  void Init(const RKMetaRect<float>& worldRect, const RKAffine3x4& samplerMtx);
  // Null: the prim transform is the sampler's and the local area the world
  // area. Otherwise the prim's matrices as last built.
  void SetSourcePrim(KAMOTransformBase* prim);
  void SetPrimTransforms(const RKAffine3x4& localToWorld, const RKAffine3x4& worldToLocal);

  const RKMetaRect<float>& GetWorldRect() const { return mWorldRect; }
  const RKMetaRect<float>& GetLocalRect() const { return mLocalRect; }
  const RKAffine3x4& GetSamplerTransform() const { return mSamplerTransform; }
  const RKAffine3x4& GetPrimTransform() const { return mPrimTransform; }
  KAMOTransformBase* GetSourcePrim() const { return mSourcePrim; }

 private:
  RKMetaRect<float> mWorldRect;
  RKMetaRect<float> mLocalRect;
  RKAffine3x4 mSamplerTransform;
  RKAffine3x4 mPrimTransform;
  KAMOTransformBase* mSourcePrim = nullptr;
};
