/*
 * Keeps a vector of texture slots that scripts size with reserve and fill with setTexture. Each
 * slotted texture is held as a member until it leaves its slot, and Apply hands the whole vector
 * and its size to the device.
 */
#include "gfx/KAMOMultiTexture.h"

#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOTextureBase.h"

// Reserve(0) releases every texture still held and leaves no slots.
KAMOMultiTexture::~KAMOMultiTexture() { Reserve(0); }

bool KAMOMultiTexture::Apply() {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  return device && device->SetTextures(textures_.data(), GetSlotCount());
}

void KAMOMultiTexture::Reserve(uint32_t count) {
  for (KAMOTextureBase* texture : textures_) {
    if (texture) ReleaseMember(texture);
  }
  textures_.assign(count, nullptr);
}

void KAMOMultiTexture::SetTexture(uint32_t slot, KAMOTextureBase* texture) {
  // Script slots count from 1, so slot 1 is index 0; slot 0 wraps to 4294967295, past any
  // reservation, and is ignored here.
  if (slot >= textures_.size() || textures_[slot] == texture) return;
  if (texture) AcquireMember(texture);
  if (textures_[slot]) ReleaseMember(textures_[slot]);
  textures_[slot] = texture;
}

// --- Script methods ---

void KAMOMultiTexture::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOGfxState::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"reserve", &_reserve},
      {"setTexture", &_setTexture},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// reserve(count = 0): count empty slots; the textures held are released
int KAMOMultiTexture::_reserve(lua_State* L) {
  KAMO_LUA_SETUP(KAMOMultiTexture, "U")
  self->Reserve(state.GetU32(2, 0));
  return 0;
}

// setTexture(slot = 1, texture = none)
int KAMOMultiTexture::_setTexture(lua_State* L) {
  KAMO_LUA_SETUP(KAMOMultiTexture, "UN")
  self->SetTexture(state.GetU32(2, 1) - 1, state.GetObject<KAMOTextureBase>(3, true));
  return 0;
}
