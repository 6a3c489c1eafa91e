// The particle system: a pool of particles and a ring of sprites, an action
// that moves them and a prop that draws them.
#pragma once

#include <cstdint>

#include "particles/KAMOParticle.h"
#include "scene/KAMOProp.h"
#include "sim/KAMOAction.h"
#include "util/RKBox.h"
#include "util/RKLeanArray.h"

class KAMOGfxDevice;
class KAMOParticleState;
class KAMOQuadBrush;

// A pool of particles with their registers, a table of states and a ring of
// sprites. As an action it moves every live particle once per step through
// its state, which pushes the sprites of that step; as a prop it draws them
// through its deck. Nothing is allocated after the reserve methods.
//
// Particles do not retain their states, the system does for them: a state
// dropped from the table (or the chain) while particles are in it lives
// until the last of them leaves it.
class KAMOParticleSystem : public KAMOProp, public KAMOAction {
  KAMO_LUA_FACTORY_CLASS(KAMOParticleSystem)

 public:
  // The interpreter's register file bounds the registers of a particle.
  static constexpr uint32_t kBaseRegisters = 4;
  static constexpr uint32_t kMaxUserRegisters = 252;
  // More is never useful in one call: surges beyond the pool only recycle.
  static constexpr uint32_t kMaxSurge = 1u << 20;

  KAMOParticleSystem();
  ~KAMOParticleSystem() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  void SerializeState(KAMOLuaState& state, KAMOSerializer& serializer) override;
  void DeserializeState(KAMOLuaState& state, KAMODeserializer& deserializer) override;

  uint32_t GetModelBounds(RKBox& box) override;
  void Draw(int32_t subPrimID) override;
  bool IsDone() override { return false; }

  bool PushParticle(float x, float y, float dx, float dy);
  bool PushSprite(const BASOParticleSprite& sprite);
  // PushSprite from outside the system's step, which then schedules the
  // node update that shows the sprite.
  bool AddSprite(const BASOParticleSprite& sprite);
  // Counts the pool or registers cannot hold are refused or clamped (logged).
  void ReserveParticles(uint32_t count, uint32_t userRegisters, KAMOLuaState* state = nullptr);
  void ReserveStates(uint32_t count);
  void ReserveSprites(uint32_t count, KAMOLuaState* state = nullptr);
  void ClearStates();
  // Empties the entry for null; index from 1.
  void SetState(uint32_t index, KAMOParticleState* particleState);
  KAMOParticleState* GetState(uint32_t index) const;
  // count pushes at one place; returns how many were tried.
  uint32_t Surge(int64_t count, float x, float y, float dx, float dy, KAMOLuaState* state = nullptr);

  uint32_t GetRegisterCount() const { return registerCount_; }
  uint32_t GetParticleCapacity() const { return particles_.Size(); }
  uint32_t GetLiveCount() const;
  bool IsIdle() const { return liveHead_ == nullptr; }
  void CapParticles(bool cap) { capParticles_ = cap; }
  void CapSprites(bool cap) { capSprites_ = cap; }
  void ClearSprites() { spriteCount_ = 0; }
  uint32_t GetSpriteCount() const { return spriteCount_; }
  uint32_t GetSpriteCapacity() const { return sprites_.Size(); }
  // The most recently pushed sprite, or null.
  BASOParticleSprite* GetLastSprite();
  // What Draw draws, oldest first: the sprites still in the ring.
  uint32_t GetDrawnSpriteCount() const;
  const BASOParticleSprite& GetDrawnSprite(uint32_t i) const;
  // The n-th live particle, oldest first (from 0), or null.
  const KAMOParticle* GetLiveParticle(uint32_t n) const;
  void SetComputeBounds(bool compute);

 protected:
  void OnUpdate(float step) override;

 private:
  void AppendLive(KAMOParticle* particle);
  // The particle's state changed from before to its current one: the new
  // one is retained for it before the old one is let go.
  void TrackState(KAMOParticle& particle, KAMOParticleState* before);
  void DropParticles();
  // Adds the sprite's reach (the item's, padded for any rotation) to the
  // bounds; the first sprite starts them.
  void GrowBounds(const BASOParticleSprite& sprite, KAMODeck& deck, bool first);
  // The sprites of a deck whose items all draw one quad.
  void DrawQuads(KAMOGfxDevice& device, const KAMOQuadBrush& quad);

  static int _capParticles(lua_State* L);
  static int _capSprites(lua_State* L);
  static int _clearSprites(lua_State* L);
  static int _getState(lua_State* L);
  static int _isIdle(lua_State* L);
  static int _pushParticle(lua_State* L);
  static int _pushSprite(lua_State* L);
  static int _reserveParticles(lua_State* L);
  static int _reserveSprites(lua_State* L);
  static int _reserveStates(lua_State* L);
  static int _setComputeBounds(lua_State* L);
  static int _setSpriteColor(lua_State* L);
  static int _setSpriteDeckIdx(lua_State* L);
  static int _setState(lua_State* L);
  static int _surge(lua_State* L);

  RKLeanArray<KAMOParticleState*> states_;  // members; entries may be null
  RKLeanArray<KAMOParticle> particles_;
  RKLeanArray<float> registers_;
  uint32_t registerCount_ = kBaseRegisters;
  bool capParticles_ = false;
  bool capSprites_ = false;
  KAMOParticle* liveHead_ = nullptr;  // oldest first
  KAMOParticle* liveTail_ = nullptr;
  KAMOParticle* freeHead_ = nullptr;
  RKLeanArray<BASOParticleSprite> sprites_;
  uint32_t spriteCount_ = 0;  // pushed since the last clear; may exceed the ring
  uint32_t walking_ = 0;      // above 0 while particles are initialised or processed
  bool computeBounds_ = false;
  RKBox bounds_{};
};
