/*
 * Defines a force field placed by its transform, which scripts set up and the particle code
 * queries once per particle. The init methods set the shape and its parameters and call MarkDirty.
 * OnRecompute caches the linear vector transformed by the local-to-world matrix. Eval reads the
 * world translation and that cached vector, builds a force of the current shape, and the type
 * decides whether it is added to acceleration (divided by mass or not) or to offset.
 */
#include "particles/KAMOParticleForce.h"

#include <cmath>

#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaState.h"

// After the base transform fields, the class table gains the three type constants so scripts can
// pass them to setType.
void KAMOParticleForce::RegisterClassTable(KAMOLuaState& state) {
  KAMOTransform::RegisterClassTable(state);
  state.SetFields({{"FORCE", FORCE}, {"GRAVITY", GRAVITY}, {"OFFSET", OFFSET}});
}

void KAMOParticleForce::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOTransform::RegisterInstanceMethods(state);
  // luaL_register stops at the null entry, and a null library name registers into the table
  // already on the stack.
  static const luaL_Reg methods[] = {
      {"initAttractor", &_initAttractor}, {"initBasin", &_initBasin}, {"initLinear", &_initLinear},
      {"initRadial", &_initRadial},       {"setType", &_setType},     {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// A zero vector is left as it is and 0 is returned, so callers get no direction at the origin. For
// example, (3, 4, 0) becomes (0.6, 0.8, 0) and the call returns 5.
float KAMOParticleForce::Normalize(RKMetaVec3D<float>& v) {
  float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length != 0.0f) {
    v.x /= length;
    v.y /= length;
    v.z /= length;
  }
  return length;
}

// Shared by attractor and basin. Written as !(radius > 0), the test also refuses NaN, and infinite
// radii are refused as well; on refusal no field changes.
bool KAMOParticleForce::InitRadiusShape(uint32_t shape, const char* what, float radius, float magnitude,
                                        KAMOLuaState* state) {
  // A radius of 0 would divide by zero in every evaluation.
  if (!(radius > 0.0f) || !std::isfinite(radius)) {
    kamo_log(state, KAMOParticle_ValueRefused_SFS, what, radius, "the radius must be above 0");
    return false;
  }
  shape_ = shape;
  radius_ = radius;
  magnitude_ = magnitude;
  MarkDirty();
  return true;
}

bool KAMOParticleForce::InitAttractor(float radius, float magnitude, KAMOLuaState* state) {
  return InitRadiusShape(ATTRACTOR, "initAttractor", radius, magnitude, state);
}

bool KAMOParticleForce::InitBasin(float radius, float magnitude, KAMOLuaState* state) {
  return InitRadiusShape(BASIN, "initBasin", radius, magnitude, state);
}

// Only x and y are written, so vector_.z keeps whatever it held, which starts at 0. The radius and
// magnitude are left untouched.
void KAMOParticleForce::InitLinear(float x, float y) {
  shape_ = LINEAR;
  vector_.x = x;
  vector_.y = y;
  MarkDirty();
}

void KAMOParticleForce::InitRadial(float magnitude) {
  shape_ = RADIAL;
  magnitude_ = magnitude;
  MarkDirty();
}

void KAMOParticleForce::OnRecompute() {
  // The base recompute runs first so that the matrix read on the next line is current.
  KAMOTransform::OnRecompute();
  worldVector_ = vector_;
  GetLocalToWorldMtx().TransformVec(worldVector_);
}

void KAMOParticleForce::Eval(const RKMetaVec3D<float>& location, float mass, RKMetaVec3D<float>& acceleration,
                             RKMetaVec3D<float>& offset) const {
  RKMetaVec3D<float> origin;
  GetLocalToWorldMtx().GetTranslation(origin);
  // d points from the particle towards the force's world origin, so positive magnitudes pull
  // inwards.
  RKMetaVec3D<float> d{origin.x - location.x, origin.y - location.y, origin.z - location.z};
  RKMetaVec3D<float> f{0.0f, 0.0f, 0.0f};
  switch (shape_) {
    case ATTRACTOR: {
      // r is the distance in radii; beyond 1 no force is added. With radius 10 and distance 5, r =
      // 0.5 and k = 0.25 × magnitude along the unit direction.
      float r = Normalize(d) / radius_;
      if (r <= 1.0f) {
        float k = (1.0f - r) * (1.0f - r) * magnitude_;
        f.Init(d.x * k, d.y * k, 0.0f);
      }
      break;
    }
    case BASIN: {
      // With no cut-off, k grows with the square of r: at distance 20 and radius 10, k = 4 ×
      // magnitude. Only x and y are kept, as for the attractor.
      float r = Normalize(d) / radius_;
      float k = r * r * magnitude_;
      f.Init(d.x * k, d.y * k, 0.0f);
      break;
    }
    case LINEAR:
      f = worldVector_;
      break;
    case RADIAL:
      // All three components are used, at the same strength at every distance. At the origin, d is
      // zero and so is the force.
      Normalize(d);
      f.Init(d.x * magnitude_, d.y * magnitude_, d.z * magnitude_);
      break;
    default:
      break;
  }
  // An unknown shape has left f at zero, and an unknown type adds nothing.
  switch (type_) {
    case FORCE: {
      float inverse = 1.0f / mass;
      acceleration.x += f.x * inverse;
      acceleration.y += f.y * inverse;
      acceleration.z += f.z * inverse;
      break;
    }
    case GRAVITY:
      acceleration.x += f.x;
      acceleration.y += f.y;
      acceleration.z += f.z;
      break;
    case OFFSET:
      offset.x += f.x;
      offset.y += f.y;
      offset.z += f.z;
      break;
    default:
      break;
  }
}

// initAttractor(radius, magnitude = 0): pulls within radius, harder nearer the origin
int KAMOParticleForce::_initAttractor(lua_State* L) {
  // The script gets no return value whether the radius was accepted or refused; a refusal is
  // logged through state.
  KAMO_LUA_SETUP(KAMOParticleForce, "UNn")
  self->InitAttractor(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), &state);
  return 0;
}

// initBasin(radius, magnitude = 0): pulls harder the farther away
int KAMOParticleForce::_initBasin(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleForce, "UNn")
  self->InitBasin(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), &state);
  return 0;
}

// initLinear(x = 0, y = 0): a constant pull along (x, y)
int KAMOParticleForce::_initLinear(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleForce, "Unn")
  self->InitLinear(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f));
  return 0;
}

// initRadial(magnitude = 0): a pull of one strength towards the origin
int KAMOParticleForce::_initRadial(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleForce, "Un")
  self->InitRadial(state.GetFloat(2, 0.0f));
  return 0;
}

// setType(type = the current type): FORCE, GRAVITY or OFFSET
int KAMOParticleForce::_setType(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleForce, "Un")
  self->SetType(state.GetU32(2, self->GetType()));
  return 0;
}
