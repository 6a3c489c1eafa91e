// What the physics wrappers share: their base, unit conversions, the
// argument reader and the checks that refuse values Box2D asserts on.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

#include "script/KAMOLuaClass.h"

class KAMOBox2DWorld;

// Scripts measure lengths in world units and angles in degrees; Box2D in
// meters and radians. Each world's units-to-meters factor u converts lengths.
constexpr float kBox2DRadToDeg = 57.29578f;
constexpr float kBox2DDegToRad = 0.017453292f;

// The base of the wrappers of Box2D bodies, fixtures and joints: the world
// that made the object, and its place in that world's deferred destruction.
class KAMOBox2DPrim : public virtual KAMOLuaObject {
 public:
  // Destroys the Box2D object and forgets it.
  virtual void Destroy() = 0;

  KAMOBox2DWorld* GetWorld() const { return world_; }
  void SetWorld(KAMOBox2DWorld* world) { world_ = world; }
  // The world's factor; 1 without a world.
  float GetUnitsToMeters() const;
  bool IsDestroyScheduled() const { return destroy_; }

 private:
  friend class KAMOBox2DWorld;

  KAMOBox2DWorld* world_ = nullptr;
  bool destroy_ = false;
  KAMOBox2DPrim* destroyNext_ = nullptr;
};

// Reads the number arguments of one script call for Box2D, which asserts on
// (and is poisoned by) values that are not finite: the first such argument
// is remembered, and Valid reports it.
class KAMOBox2DArgs {
 public:
  explicit KAMOBox2DArgs(KAMOLuaState& state) : state_(state) {}

  // The number at the index as a float; the fallback when it is missing or
  // is not a number.
  float Num(int index, float fallback);
  // The numbers at the index and the next as a vector; 0 for each missing.
  b2Vec2 Vec(int index) {
    float x = Num(index, 0.0f);
    return b2Vec2(x, Num(index + 1, 0.0f));
  }
  bool Bool(int index, bool fallback) const { return state_.GetBoolean(index, fallback); }
  // The number as an unsigned integer (Lua's conversion); the fallback when
  // missing.
  uint32_t U32(int index, uint32_t fallback) const { return state_.GetU32(index, fallback); }
  // Marks the argument at the index as not finite (a table holding such a
  // number).
  void Flag(int index) {
    if (bad_ == 0) bad_ = index;
  }
  // False, with the logged message, when a number read was not finite.
  bool Valid();

 private:
  KAMOLuaState& state_;
  int bad_ = 0;
};

// Validation of what a script hands to Box2D: each refuses with a logged
// message and answers false, where Box2D would assert.
namespace kamo_box2d {

// A vector in meters as world units, for a factor u.
inline b2Vec2 ToUnits(const b2Vec2& v, float u) { return b2Vec2(v.x / u, v.y / u); }
// Pushes x and y.
inline void PushVec(KAMOLuaState& state, const b2Vec2& v) {
  state.PushFloat(v.x);
  state.PushFloat(v.y);
}

// A value that must not be negative (densities, maximum forces, frequencies).
bool CheckNotNegative(KAMOLuaState* state, const char* what, float value);
bool CheckLimits(KAMOLuaState* state, float lower, float upper);
// The axis of a prismatic or wheel joint: a length Box2D can normalise.
bool CheckAxis(KAMOLuaState* state, const b2Vec2& axis);
// A polygon of 3 to 8 vertices that Box2D's hull keeps whole enough to have
// an area.
bool CheckPolygon(KAMOLuaState* state, const b2Vec2* vertices, int count);
// A chain (loop or open) whose neighbouring vertices lie apart.
bool CheckChain(KAMOLuaState* state, const b2Vec2* vertices, int count, bool loop);

}  // namespace kamo_box2d
