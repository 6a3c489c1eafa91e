/*
 * Emitters push particles into a particle system: each picks a start position from its shape and a
 * start velocity from its angle and speed ranges, transforms both by a frame and hands them to
 * PushParticle. Counts build up in pendingEmission_ through AddEmission, from surge or a timed
 * emitter's OnUpdate, and MarkDirty makes the following recompute emit them from the current world
 * matrix. The distance emitter marks itself dirty every update and, in OnRecompute, spaces
 * emissions along the path travelled since its last emission point, in a frame turned toward the
 * direction of travel.
 */
#include "particles/KAMOParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "particles/KAMOParticleForce.h"
#include "particles/KAMOParticleSystem.h"
#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaState.h"
#include "util/RKFloat.h"

using RKFloat::kDegToRad;

// Clearing the retained pointer gives up the emitter's hold on its system.
KAMOParticleEmitter::~KAMOParticleEmitter() { system_.Set(*this, nullptr); }

void KAMOParticleEmitter::RegisterClassTable(KAMOLuaState& state) {
  KAMOTransform::RegisterClassTable(state);
  KAMOAction::RegisterClassTable(state);
}

void KAMOParticleEmitter::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOTransform::RegisterInstanceMethods(state);
  KAMOAction::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"setAngle", &_setAngle},
      {"setEmission", &_setEmission},
      {"setMagnitude", &_setMagnitude},
      {"setRadius", &_setRadius},
      {"setRect", &_setRect},
      {"setSystem", &_setSystem},
      {"surge", &_surge},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

uint32_t KAMOParticleEmitter::GetRandomEmission() {
  // The float pick is truncated: with a range of 2 to 5 a draw of 3.7 gives 3 particles.
  float count = RKFloat::Rand(static_cast<float>(emissionRange_[0]), static_cast<float>(emissionRange_[1]));
  return RKFloat::TruncateToUInt(count);
}

void KAMOParticleEmitter::GetRandomVector(RKMetaVec3D<float>& out, float minAngle, float maxAngle, float minMagnitude,
                                          float maxMagnitude) {
  // Angles are in degrees, so an angle of 90 with magnitude 2 gives about (0, 2, 0).
  float angle = RKFloat::Rand(minAngle, maxAngle) * kDegToRad;
  float magnitude = RKFloat::Rand(minMagnitude, maxMagnitude);
  out.Init(rk_cos(angle) * magnitude, rk_sin(angle) * magnitude, 0.0f);
}

void KAMOParticleEmitter::GetRandomParticle(RKMetaVec3D<float>& location, RKMetaVec3D<float>& velocity) {
  switch (shape_) {
    case CIRCLE:
      // A full turn with the radius picked from the range: 0 to r fills a disc, r1 to r2 a ring.
      GetRandomVector(location, 0.0f, 360.0f, radiusRange_.x, radiusRange_.y);
      break;
    case RECT: {
      float x = RKFloat::Rand(rect_[0], rect_[1]);
      float y = RKFloat::Rand(rect_[2], rect_[3]);
      location.Init(x, y, 0.0f);
      break;
    }
    default:
      // POINT starts every particle at the local origin.
      location.Init(0.0f, 0.0f, 0.0f);
      break;
  }
  GetRandomVector(velocity, angleRange_.x, angleRange_.y, magnitudeRange_.x, magnitudeRange_.y);
}

void KAMOParticleEmitter::AddEmission(uint32_t count) {
  // Saturating add, where the min keeps the unsigned subtraction from wrapping: with 1,048,000
  // pending and 1000 more, 1000 exceeds the 576 left, so pending becomes kMaxSurge.
  pendingEmission_ = count > kMaxSurge - std::min(pendingEmission_, kMaxSurge) ? kMaxSurge : pendingEmission_ + count;
  // Marking dirty is what gets OnRecompute, and with it EmitPending, run in the node pass.
  MarkDirty();
}

void KAMOParticleEmitter::Surge(int64_t count, KAMOLuaState* state) {
  // Checked as int64 first so a negative count never reaches the unsigned cast.
  if (count < 0) {
    kamo_log(state, KAMOParticle_ValueRefused_SFS, "surge", static_cast<double>(count), "a count cannot be negative");
    return;
  }
  if (count > kMaxSurge) {
    kamo_log(state, KAMOParticle_ValueClamped_SFFS, "surge", static_cast<double>(count), static_cast<double>(kMaxSurge),
             "too many particles for one surge");
    count = kMaxSurge;
  }
  AddEmission(static_cast<uint32_t>(count));
}

void KAMOParticleEmitter::SetRadius(float min, float max) {
  shape_ = CIRCLE;
  radiusRange_.Init(min, max);
}

void KAMOParticleEmitter::SetRect(float xMin, float yMin, float xMax, float yMax) {
  shape_ = RECT;
  // Ordering each pair means setRect(10, 0, -10, 5) gives x from -10 to 10 and y from 0 to 5.
  rect_[0] = std::min(xMin, xMax);
  rect_[1] = std::max(xMin, xMax);
  rect_[2] = std::min(yMin, yMax);
  rect_[3] = std::max(yMin, yMax);
}

void KAMOParticleEmitter::Emit(uint32_t count, const RKAffine3x4& frame, const RKMetaVec3D<float>& shift) {
  KAMOParticleSystem* system = system_.Get();
  // Without a system the count is dropped; EmitPending has already zeroed it.
  if (!system) return;
  // Beyond the pool more pushes only restart the particles just pushed.
  count = std::min(count, system->GetParticleCapacity());
  for (uint32_t i = 0; i < count; ++i) {
    RKMetaVec3D<float> location, velocity;
    GetRandomParticle(location, velocity);
    // Places get the frame's translation and velocities do not; the shift is added afterwards, and
    // only x and y reach the system.
    frame.Transform(location);
    frame.TransformVec(velocity);
    system->PushParticle(location.x + shift.x, location.y + shift.y, velocity.x, velocity.y);
  }
}

void KAMOParticleEmitter::OnRecompute() {
  // The base recompute runs first so GetLocalToWorldMtx holds this step's transform.
  KAMOTransform::OnRecompute();
  EmitPending();
}

void KAMOParticleEmitter::EmitPending() {
  uint32_t pending = pendingEmission_;
  // Zeroed before emitting so each count is pushed once, even when there is no system.
  pendingEmission_ = 0;
  if (pending > 0) Emit(pending, GetLocalToWorldMtx(), RKMetaVec3D<float>{0.0f, 0.0f, 0.0f});
}

// setAngle(min = 0, max = 360): the direction range of start velocities, degrees
int KAMOParticleEmitter::_setAngle(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleEmitter, "Unn")
  self->SetAngle(state.GetFloat(2, 0.0f), state.GetFloat(3, 360.0f));
  return 0;
}

// setEmission(min = 1, max = min): particles per emission
int KAMOParticleEmitter::_setEmission(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleEmitter, "Unn")
  uint32_t min = state.GetU32(2, 1);
  self->SetEmission(min, state.GetU32(3, min));
  return 0;
}

// setMagnitude(min = 1, max = min): the speed range of start velocities
int KAMOParticleEmitter::_setMagnitude(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleEmitter, "Unn")
  float min = state.GetFloat(2, 1.0f);
  self->SetMagnitude(min, state.GetFloat(3, min));
  return 0;
}

// setRadius(radius = 0) or setRadius(min, max): start points on a disc or ring
int KAMOParticleEmitter::_setRadius(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleEmitter, "Unn")
  if (state.StackTop() >= 3) {
    // Two numbers give a ring between them; one or none gives a disc from the centre out to that
    // radius.
    self->SetRadius(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f));
  } else {
    self->SetRadius(0.0f, state.GetFloat(2, 0.0f));
  }
  return 0;
}

// setRect(xMin = 0, yMin = 0, xMax = 0, yMax = 0): start points in a rectangle
int KAMOParticleEmitter::_setRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleEmitter, "Unnnn")
  self->SetRect(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f), state.GetFloat(5, 0.0f));
  return 0;
}

// setSystem(system or nil): where the particles go
int KAMOParticleEmitter::_setSystem(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleEmitter, "Uu")
  self->SetSystem(state.GetObject<KAMOParticleSystem>(2, true));
  return 0;
}

// surge(count = a random emission): that many particles at the next node update
int KAMOParticleEmitter::_surge(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleEmitter, "Un")
  int64_t count = self->GetRandomEmission();
  self->Surge(state.GetInt64(2, count), &state);
  return 0;
}

void KAMOParticleTimedEmitter::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOParticleEmitter::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"setFrequency", &_setFrequency},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

float KAMOParticleTimedEmitter::GetRandomFrequency() { return RKFloat::Rand(frequencyRange_.x, frequencyRange_.y); }

void KAMOParticleTimedEmitter::OnUpdate(float step) {
  // Time runs on without a system, and nextEmission_ starts at 0, so the first update with a
  // system emits at once.
  time_ += step;
  if (!GetSystem()) return;
  // At most one emission per update: a 3 second step with a 1 second interval still emits once,
  // and the next is timed from now.
  if (time_ >= nextEmission_) {
    AddEmission(GetRandomEmission());
    nextEmission_ = time_ + GetRandomFrequency();
  }
}

// setFrequency(min = 1, max = min): the interval range between emissions, seconds
int KAMOParticleTimedEmitter::_setFrequency(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleTimedEmitter, "Unn")
  float min = state.GetFloat(2, 1.0f);
  self->SetFrequency(min, state.GetFloat(3, min));
  return 0;
}

void KAMOParticleDistanceEmitter::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOParticleEmitter::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"reset", &_reset},
      {"setDistance", &_setDistance},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

float KAMOParticleDistanceEmitter::GetRandomDistance() { return RKFloat::Rand(distanceRange_.x, distanceRange_.y); }

bool KAMOParticleDistanceEmitter::SetDistance(float min, float max, KAMOLuaState* state) {
  // A distance of 0 or less would emit forever at one point.
  for (float bound : {min, max}) {
    // The negated test also refuses NaN, and isfinite refuses infinity; on refusal the old range
    // stays.
    if (!(bound > 0.0f) || !std::isfinite(bound)) {
      kamo_log(state, KAMOParticle_ValueRefused_SFS, "setDistance", bound, "distances must be above 0");
      return false;
    }
  }
  distanceRange_.Init(min, max);
  return true;
}

// Dirty every update so OnRecompute measures the travel each step.
void KAMOParticleDistanceEmitter::OnUpdate(float) { MarkDirty(); }

void KAMOParticleDistanceEmitter::OnRecompute() {
  KAMOTransform::OnRecompute();
  // A surge is emitted where the emitter stands, as on a timed emitter.
  EmitPending();
  KAMOParticleSystem* system = GetSystem();
  if (!system) {
    // When a system is set again, the first recompute then only records the position instead of
    // trailing across the whole gap.
    reset_ = true;
    return;
  }
  RKMetaVec3D<float> location;
  GetLocalToWorldMtx().GetTranslation(location);
  // Measured from the last emission point, not the last step, so short moves add up over several
  // steps.
  RKMetaVec3D<float> direction{location.x - lastPoint_.x, location.y - lastPoint_.y, location.z - lastPoint_.z};
  float distance = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
  if (distance <= 1e-6f) distance = 0.0f;
  if (reset_) {
    nextDistance_ = GetRandomDistance();
    lastPoint_ = location;
    reset_ = false;
    return;
  }
  // A next distance of 0, which the default 0 to 0 range gives until setDistance succeeds, never
  // emits.
  if (!(nextDistance_ > 0.0f) || nextDistance_ > distance) return;
  KAMOParticleForce::Normalize(direction);

  // Built from the unit travel direction alone and put ahead of the world matrix, so the shape and
  // velocity ranges follow the direction of travel.
  RKAffine3x4 turn;
  turn.Ident();
  turn.m[0] = direction.y;
  turn.m[1] = -direction.x;
  turn.m[3] = direction.x;
  turn.m[4] = direction.y;
  RKAffine3x4 frame;
  frame.Multiply(turn, GetLocalToWorldMtx());

  float remaining = distance;
  uint32_t points = 0;
  // Trace: last point at x 0, emitter at x 10, distances of 3: emissions at 0, 3 and 6, the last
  // point ends at 9 and the 1 left counts toward the next step.
  while (nextDistance_ > 0.0f && nextDistance_ <= remaining) {
    if (++points > kMaxPointsPerStep) {
      // A jump too long to trail: start over from here.
      lastPoint_ = location;
      nextDistance_ = GetRandomDistance();
      break;
    }
    // The frame puts particles at the current position; this shift moves them back to the emission
    // point in x and y.
    RKMetaVec3D<float> shift{lastPoint_.x - location.x, lastPoint_.y - location.y, 0.0f};
    Emit(GetRandomEmission(), frame, shift);
    lastPoint_.x += direction.x * nextDistance_;
    lastPoint_.y += direction.y * nextDistance_;
    lastPoint_.z += direction.z * nextDistance_;
    remaining -= nextDistance_;
    nextDistance_ = GetRandomDistance();
  }
}

// reset(): the next recompute only records where the emitter is
int KAMOParticleDistanceEmitter::_reset(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleDistanceEmitter, "U")
  self->Reset();
  return 0;
}

// setDistance(min, max = min): the distance range between emission points
int KAMOParticleDistanceEmitter::_setDistance(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleDistanceEmitter, "Unn")
  float min = state.GetFloat(2, 0.0f);
  // With no argument min is 0, which SetDistance refuses, so the old range stays.
  self->SetDistance(min, state.GetFloat(3, min), &state);
  return 0;
}
