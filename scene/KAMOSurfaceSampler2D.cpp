/*
 * Holds a surface query: a world-space area and sampler transform set by Init, plus a local area
 * and prim transform for the prim being asked. Init resets to no prim, and SetSourcePrim then
 * fills the prim fields from that prim's matrices.
 */
#include "scene/KAMOSurfaceSampler2D.h"

#include "scene/KAMOTransformBase.h"

KAMOSurfaceSampler2D::KAMOSurfaceSampler2D() {
  mWorldRect.Init(0.0f, 0.0f, 0.0f, 0.0f);
  mLocalRect = mWorldRect;
  mSamplerTransform.Ident();
  mPrimTransform.Ident();
}

void KAMOSurfaceSampler2D::Init(const RKMetaRect<float>& worldRect, const RKAffine3x4& samplerMtx) {
  mWorldRect = worldRect;
  mSamplerTransform = samplerMtx;
  SetSourcePrim(nullptr);
}

void KAMOSurfaceSampler2D::SetSourcePrim(KAMOTransformBase* prim) {
  mSourcePrim = prim;
  if (!prim) {
    mPrimTransform = mSamplerTransform;
    mLocalRect = mWorldRect;
    return;
  }
  SetPrimTransforms(prim->GetLocalToWorldMtx(), prim->GetWorldToLocalMtx());
}

void KAMOSurfaceSampler2D::SetPrimTransforms(const RKAffine3x4& localToWorld, const RKAffine3x4& worldToLocal) {
  // Maps model space to sampler space: the prim's local-to-world applies first, then the sampler
  // transform.
  mPrimTransform.Multiply(localToWorld, mSamplerTransform);
  // Restarts from the world rect so one prim's local area never carries into the next.
  mLocalRect = mWorldRect;
  worldToLocal.TransformRect(mLocalRect);
}
