#pragma once

#include <cstdint>

#include "gfx/KAMOImage.h"
#include "gfx/KAMOTextureBase.h"
#include "script/KAMOLuaClass.h"

// A texture that is at the same time an editable image: scripts load, draw
// into and read its pixels with every image method, hand it to props as
// their texture, and call invalidate once the pixels changed; the next bind
// uploads the image. Pixel reads (getRGBA, the game's hit test) answer from
// the CPU copy. A new image texture shows nothing of its own (the device's
// default texture stands in) until its first invalidate.
class KAMOImageTexture : public KAMOTextureBase, public KAMOImage {
  KAMO_LUA_FACTORY_CLASS(KAMOImageTexture)

 public:
  enum Pending : uint32_t { PENDING_NONE = 0, PENDING_WHOLE = 1, PENDING_REGION = 2 };

  KAMOImageTexture() = default;
  ~KAMOImageTexture() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // The whole image must be uploaded again.
  void Invalidate();
  // A region (normalised, clipped to the image, merged with one pending);
  // ignored while the whole image is pending. The GL texture is kept and
  // only the region is uploaded at the next bind.
  void Invalidate(KAMOIntRect rect);
  uint32_t GetPendingInvalidation() const { return pending_; }
  const KAMOIntRect& GetPendingRegion() const { return region_; }

 protected:
  bool IsReloadable() override { return true; }
  void OnClear() override;
  void OnCreate() override;
  bool IsValid() override;

 private:
  static int _invalidate(lua_State* L);

  uint32_t pending_ = PENDING_WHOLE;
  KAMOIntRect region_{0, 0, 0, 0};
};
