// The transform's native matrices: what props drawn as billboards use, which
// scripts cannot reach.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/KAMOTransform.h"

namespace {

void expectPoint(const RKAffine3x4& m, RKMetaVec3D<float> p, float x, float y, float z) {
  m.Transform(p);
  EXPECT_NEAR(p.x, x, 1e-4f);
  EXPECT_NEAR(p.y, y, 1e-4f);
  EXPECT_NEAR(p.z, z, 1e-4f);
}

}  // namespace

// The billboard turns the model about its pivot, which keeps its world place.
TEST(KAMOTransform, BillboardTurnsAboutThePivot) {
  KAMOTransform t;
  t.SetPiv(10, 0, 0);
  t.SetLoc(100, 50, 0);
  t.SetRot(0, 0, 30);
  t.BuildTransforms();

  RKAffine3x4 billboard;
  billboard.ScRoTr(1, 1, 1, 0, 0, 1.5707964f, 0, 0, 0);  // a camera turned 90 degrees
  RKAffine3x4 out;
  t.GetLocalToWorldBillboard(out, billboard);
  expectPoint(out, {10, 0, 0}, 100, 50, 0);
  // One unit along the model's x: turned by 30 degrees, then by the billboard's 90.
  const float c = std::cos(2.0943952f), s = std::sin(2.0943952f);
  expectPoint(out, {11, 0, 0}, 100 + c, 50 + s, 0);

  RKAffine3x4 identity;
  identity.Ident();
  t.GetLocalToWorldBillboard(out, identity);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(out.m[i], t.GetLocalToWorldMtx().m[i], 1e-4f) << i;
}
