#include "gfx/KAMOImageTexture.h"

#include <algorithm>

KAMOImageTexture::~KAMOImageTexture() { KAMOGfxResource::Clear(); }

void KAMOImageTexture::Invalidate() {
  pending_ = PENDING_WHOLE;
  // The pixels outlive a failed upload: they may be uploaded again.
  ForgetError();
  Reload();
}

void KAMOImageTexture::Invalidate(KAMOIntRect rect) {
  if (pending_ == PENDING_WHOLE) return;
  rect.Normalize();
  ClipRect(GetRect(), rect);
  if (pending_ == PENDING_REGION) {
    region_.xMin = std::min(region_.xMin, rect.xMin);
    region_.yMin = std::min(region_.yMin, rect.yMin);
    region_.xMax = std::max(region_.xMax, rect.xMax);
    region_.yMax = std::max(region_.yMax, rect.yMax);
  } else {
    region_ = rect;
  }
  pending_ = PENDING_REGION;
  ForgetError();
  // The texture stays: the next bind uploads the region alone.
  ReloadInPlace();
}

void KAMOImageTexture::OnClear() {
  KAMOImage::Clear();
  KAMOTextureBase::OnClear();
}

void KAMOImageTexture::OnCreate() {
  if (!HasBitmap()) return;
  if (!GetGLTexture()) {
    CreateTextureFromImage(*this);
  } else {
    UpdateTextureFromImage(*this, pending_ == PENDING_REGION ? region_ : GetRect());
  }
  pending_ = PENDING_NONE;
}

bool KAMOImageTexture::IsValid() { return GetGLTexture() != 0 && pending_ == PENDING_NONE; }

// --- Script interface ---

void KAMOImageTexture::RegisterClassTable(KAMOLuaState& state) {
  KAMOTextureBase::RegisterClassTable(state);
  KAMOImage::RegisterClassTable(state);
}

void KAMOImageTexture::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOTextureBase::RegisterInstanceMethods(state);
  // The image's getSize (the image's size) replaces the texture's.
  KAMOImage::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"invalidate", &_invalidate},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// invalidate(): the whole image is uploaded at the next bind;
// invalidate(xMin = 0, yMin = 0, xMax = 0, yMax = 0): that region
int KAMOImageTexture::_invalidate(lua_State* L) {
  KAMO_LUA_SETUP(KAMOImageTexture, "U")
  if (lua_gettop(L) < 2) {
    self->Invalidate();
    return 0;
  }
  KAMOIntRect rect;
  rect.Init(state.GetInt(2, 0), state.GetInt(3, 0), state.GetInt(4, 0), state.GetInt(5, 0));
  self->Invalidate(rect);
  return 0;
}
