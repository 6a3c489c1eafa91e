#pragma once

#include <cstdint>

#include "scene/KAMOTransform.h"
#include "util/RKMetaVec.h"

// A force field placed by its transform: an attractor pulls within its
// radius, a basin the harder the farther away, a linear force pushes along
// its (transformed) vector and a radial one towards its origin. Its type
// says whether the pull is an acceleration divided by mass (FORCE), one for
// every mass (GRAVITY) or a displacement for one step (OFFSET).
class KAMOParticleForce : public KAMOTransform {
  KAMO_LUA_FACTORY_CLASS(KAMOParticleForce)

 public:
  enum Shape : uint32_t { ATTRACTOR = 0, BASIN = 1, LINEAR = 2, RADIAL = 3 };
  enum Type : uint32_t { FORCE = 0, GRAVITY = 1, OFFSET = 2 };

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // Radii must be above 0; others are refused (logged) and change nothing.
  bool InitAttractor(float radius, float magnitude, KAMOLuaState* state);
  bool InitBasin(float radius, float magnitude, KAMOLuaState* state);
  void InitLinear(float x, float y);
  void InitRadial(float magnitude);
  void SetType(uint32_t type) { type_ = type; }
  uint32_t GetType() const { return type_; }
  uint32_t GetShape() const { return shape_; }

  // Adds this force's contribution at location to acceleration or offset.
  void Eval(const RKMetaVec3D<float>& location, float mass, RKMetaVec3D<float>& acceleration,
            RKMetaVec3D<float>& offset) const;

  // Divides by the length unless it is 0; returns the length.
  static float Normalize(RKMetaVec3D<float>& v);

 protected:
  void OnRecompute() override;

 private:
  bool InitRadiusShape(uint32_t shape, const char* what, float radius, float magnitude, KAMOLuaState* state);

  static int _initAttractor(lua_State* L);
  static int _initBasin(lua_State* L);
  static int _initLinear(lua_State* L);
  static int _initRadial(lua_State* L);
  static int _setType(lua_State* L);

  uint32_t shape_ = LINEAR;
  uint32_t type_ = GRAVITY;
  RKMetaVec3D<float> vector_{0.0f, 0.0f, 0.0f};
  RKMetaVec3D<float> worldVector_{0.0f, 0.0f, 0.0f};
  float radius_ = 0.0f;
  float magnitude_ = 0.0f;
};
