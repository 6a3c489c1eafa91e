// The fixture of the tests that draw through the graphics device directly:
// a hidden window with a GL context under the virtual display, the engine
// started on it, the device's view the whole window and the flat shader
// bound. Pixels are read back with the rgl layer.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOVertexFormatMgr.h"
#include "host/Baso.h"
#include "host/HostModules.h"
#include "tests/support/KAMOTestFlatShader.h"

class KAMOTestGfxWindow : public ::testing::Test {
 protected:
  static constexpr int kSize = 64;

  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("gfx test", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    ASSERT_NE(context_, nullptr) << SDL_GetError();
    baso_app_initialize();
    baso_create_context();
    host_init_modules();
    baso_detect_gfx_context();
    baso_set_view_size(kSize, kSize);
    device = KAMOGfxDevice::Get();
    ASSERT_NE(device, nullptr);
    RKMetaRect<float> whole;
    whole.Init(0, 0, kSize, kSize);
    device->SetViewRect(whole);
    device->ResetState();
    shader_ = std::make_unique<KAMOTestFlatShader>();
    device->SetShader(shader_.get());
    device->SetVertexPreset(KAMOVertexFormatMgr::XYZWC);
  }
  void TearDown() override {
    if (device) device->ResetState();
    shader_.reset();  // its program goes while the context is there
    baso_app_finalize();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  KAMOGfxDevice* device = nullptr;

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::unique_ptr<KAMOTestFlatShader> shader_;
};
