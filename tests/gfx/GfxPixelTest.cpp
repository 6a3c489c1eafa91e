// The graphics device drawing for real: a window with a GL context under the
// virtual display (Mesa's software renderer), pixels read back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOShader.h"
#include "gfx/KAMOVertexFormatMgr.h"
#include "gfx/RGL.h"
#include "host/Baso.h"
#include "host/HostModules.h"
#include "tests/support/KAMOTestGfxWindow.h"

namespace {

struct Pixel {
  int r, g, b;
};

class GfxPixelTest : public KAMOTestGfxWindow {
 protected:
  void clear(float r, float g, float b) {
    rglClearColor(r, g, b, 1);
    rglClear(RGL_CLEAR_COLOR);
  }
  // A rectangle in the current vertex space, as two triangles of preset 0.
  void rect(float x0, float y0, float x1, float y1) {
    const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
    device->SetPrimType(RGL_TRIANGLES);
    for (int t = 0; t < 2; ++t) {
      device->BeginPrim();
      for (int i = 0; i < 3; ++i) {
        device->WriteVtx(corners[t * 3 + i][0], corners[t * 3 + i][1]);
        device->WriteFinalColor4b();
      }
      device->EndPrim();
    }
  }
  // The pixel at window coordinates (y down).
  Pixel at(int x, int y) {
    device->Flush();
    uint8_t rgba[4] = {0, 0, 0, 0};
    rglReadPixels(x, kSize - 1 - y, 1, 1, rgba);
    return Pixel{rgba[0], rgba[1], rgba[2]};
  }
  void expectPixel(int x, int y, Pixel want) {
    Pixel got = at(x, y);
    EXPECT_NEAR(got.r, want.r, 2) << x << "," << y;
    EXPECT_NEAR(got.g, want.g, 2) << x << "," << y;
    EXPECT_NEAR(got.b, want.b, 2) << x << "," << y;
  }
};

}  // namespace

TEST_F(GfxPixelTest, DetectionOnMesaFindsAProgrammableContext) {
  EXPECT_TRUE(device->IsProgrammable());
  EXPECT_TRUE(device->IsFramebufferSupported());
  EXPECT_GE(device->GetMaxTextureUnits(), 8u);
  EXPECT_GE(device->GetMaxTextureSize(), 2048u);
  EXPECT_EQ(device->LogErrors(), 0u);
}

TEST_F(GfxPixelTest, ColouredQuadsLandWhereTheTransformPutsThem) {
  clear(0, 0, 0);
  device->SetPenColor(1, 0, 0, 1);
  rect(-1, -1, 0, 1);  // clip space: the left half
  expectPixel(10, 32, {255, 0, 0});
  expectPixel(54, 32, {0, 0, 0});

  // Window pixels taken to clip space on the CPU: y down, 0..64.
  RKMatrix4 proj;
  proj.Scale(2.0f / kSize, -2.0f / kSize, 1);
  RKMatrix4 shift;
  shift.Translate(-1, 1, 0);
  proj.Append(shift);
  device->SetVertexTransform(KAMOGfxDevice::PROJ_TRANSFORM, proj);
  device->SetVertexMtxMode(KAMOGfxDevice::MODEL, KAMOGfxDevice::CLIP);
  device->SetPenColor(0, 1, 0, 1);
  rect(40, 0, 64, 16);  // top right corner
  device->SetPenColor(0, 0, 1, 1);
  rect(40, 48, 64, 64);  // bottom right corner, same batch
  expectPixel(50, 8, {0, 255, 0});
  expectPixel(50, 56, {0, 0, 255});
  expectPixel(50, 32, {0, 0, 0});
  EXPECT_EQ(device->GetDrawCount(), 2u);
  EXPECT_EQ(device->LogErrors(), 0u);
}

TEST_F(GfxPixelTest, BlendModesAndEquationsMixColours) {
  // Premultiplied half-transparent red over blue.
  clear(0, 0, 1);
  device->SetBlendMode(RGL_ONE, RGL_ONE_MINUS_SRC_ALPHA);
  device->SetPenColor(0.5f, 0, 0, 0.5f);
  rect(-1, -1, 1, 1);
  expectPixel(32, 32, {127, 0, 128});

  // Reverse subtraction: what is there minus what is drawn.
  clear(1, 1, 1);
  KAMOBlendMode subtract;
  subtract.SetBlend(RGL_ONE, RGL_ONE);
  subtract.SetBlendEquation(RGL_FUNC_REVERSE_SUBTRACT);
  device->SetBlendMode(subtract);
  device->SetPenColor(0.25f, 0.5f, 0, 1);
  rect(-1, -1, 1, 1);
  expectPixel(32, 32, {192, 128, 255});

  // Multiply, back to adding.
  clear(0.5f, 1, 1);
  KAMOBlendMode multiply;
  multiply.SetBlend(KAMOBlendMode::BLEND_MULTIPLY);
  device->SetBlendMode(multiply);
  device->SetPenColor(1, 0.5f, 0, 1);
  rect(-1, -1, 1, 1);
  expectPixel(32, 32, {128, 128, 0});
  EXPECT_EQ(device->LogErrors(), 0u);
}

TEST_F(GfxPixelTest, TheScissorRectangleClipsInWindowCoordinates) {
  clear(0, 0, 0);
  RKMetaRect<float> topLeft;
  topLeft.Init(0, 0, 16, 16);
  device->SetScissorRect(topLeft);
  device->SetPenColor(1, 1, 1, 1);
  rect(-1, -1, 1, 1);
  expectPixel(8, 8, {255, 255, 255});
  expectPixel(8, 40, {0, 0, 0});
  expectPixel(40, 8, {0, 0, 0});
  device->ResetScissorRect();
  rect(-1, -1, 1, 1);
  expectPixel(40, 40, {255, 255, 255});
}
