// The viewport's window-to-world matrix, which picking and camera fitting use
// and scripts cannot reach.
#include <gtest/gtest.h>

#include "scene/KAMOViewport.h"

namespace {

void expectMaps(const RKMatrix4& m, float x, float y, float wx, float wy) {
  RKMetaVec3D<float> p{x, y, 0};
  m.Project(p);
  EXPECT_NEAR(p.x, wx, 1e-3f) << x << "," << y;
  EXPECT_NEAR(p.y, wy, 1e-3f) << x << "," << y;
}

}  // namespace

TEST(KAMOViewport, WindowToWorldUndoesTheProjectionAndTheView) {
  KAMOViewport viewport;
  viewport.SetRect(0, 0, 1024, 768);
  viewport.SetScale(1024, -768);
  viewport.SetOffset(-1, 1);

  RKMatrix4 view;
  view.Ident();
  RKMatrix4 toWorld;
  viewport.GetWndToWorldMtx(toWorld, view);
  expectMaps(toWorld, 0, 0, 0, 0);
  expectMaps(toWorld, 1024, 768, 1024, 768);
  expectMaps(toWorld, 200, 10, 200, 10);

  // A camera moved to (100, 50) sees world (100, 50) at the top left.
  view.Translate(-100, -50, 0);
  viewport.GetWndToWorldMtx(toWorld, view);
  expectMaps(toWorld, 0, 0, 100, 50);

  // A view without an inverse adds no step.
  view.Scale(0, 0, 0);
  viewport.GetWndToWorldMtx(toWorld, view);
  expectMaps(toWorld, 200, 10, 200, 10);
}
