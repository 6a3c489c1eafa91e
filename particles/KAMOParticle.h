#pragma once

#include <cstdint>

#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaObject.h"

class KAMOParticleState;

// One entry of a particle system's pool. A particle is live while it has a
// state; it moves between the system's live and free lists through next.
struct KAMOParticle {
  float age = 0.0f;   // seconds spent in the current state
  float term = 0.0f;  // seconds it stays in the current state
  float mass = 1.0f;
  KAMOParticleState* state = nullptr;  // null: died during this step (or free)
  float* registers = nullptr;          // x, y, dx, dy, then the user registers
  KAMOParticle* next = nullptr;
};

// One drawn particle: where, how turned and scaled, the pen colour as it
// stands (whoever fills it decides on premultiplying) and the deck item.
struct BASOParticleSprite {
  float x = 0.0f;
  float y = 0.0f;
  float rotation = 0.0f;  // degrees about z
  float xScale = 1.0f;
  float yScale = 1.0f;
  float red = 1.0f;
  float green = 1.0f;
  float blue = 1.0f;
  float alpha = 1.0f;
  uint32_t deckIndex = 1;  // the system's index is added when drawing
};

// A native extension of particle states. It owns size registers of each
// particle from register 4 on, sets them up when a particle enters a state
// and fills one sprite per step.
class KAMOParticlePlugin : public virtual KAMOLuaObject {
 public:
  // The particle registers that hold the position and velocity.
  static constexpr uint32_t kPluginRegisterBase = 4;

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  int32_t GetSize() const { return size_; }
  virtual void OnInit(float* particleRegisters, float* pluginRegisters) = 0;
  // Must write all of sprite.
  virtual void OnRender(float* particleRegisters, float* pluginRegisters, BASOParticleSprite& sprite, float t0,
                        float t1, float term) = 0;

 protected:
  void SetSize(int32_t size) { size_ = size; }

 private:
  static int _getSize(lua_State* L);

  int32_t size_ = 0;
};
