#pragma once

#include <cstdint>
#include <vector>

#include "gfx/KAMOGfxResource.h"
#include "script/KAMOLuaClass.h"

class KAMOTextureBase;

// Several textures bound at once, slot i to texture unit i, for shaders that
// sample more than one. Wherever a texture is accepted a multi-texture is
// too. Binding stops at the first empty slot and at the device's last unit.
// The textures are held as members while they are in a slot.
class KAMOMultiTexture : public KAMOGfxState {
  KAMO_LUA_FACTORY_CLASS(KAMOMultiTexture)

 public:
  KAMOMultiTexture() = default;
  ~KAMOMultiTexture() override;

  void RegisterInstanceMethods(KAMOLuaState& state) override;
  bool Apply() override;

  // Releases every texture held and makes count empty slots.
  void Reserve(uint32_t count);
  // Ignored for a slot beyond the reserved ones; null empties the slot.
  void SetTexture(uint32_t slot, KAMOTextureBase* texture);
  uint32_t GetSlotCount() const { return static_cast<uint32_t>(textures_.size()); }
  KAMOTextureBase* GetTexture(uint32_t slot) const { return slot < textures_.size() ? textures_[slot] : nullptr; }
  const std::vector<KAMOTextureBase*>& GetTextures() const { return textures_; }

 private:
  static int _reserve(lua_State* L);
  static int _setTexture(lua_State* L);

  std::vector<KAMOTextureBase*> textures_;
};
