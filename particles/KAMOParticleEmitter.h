#pragma once

#include <cstdint>

#include "scene/KAMOTransform.h"
#include "script/KAMORetainedPtr.h"
#include "sim/KAMOAction.h"
#include "util/RKMetaVec.h"

class KAMOParticleSystem;

// What every emitter shares: the shape particles start in (a point, a disc
// or ring, a rectangle), the ranges of their count, direction and speed, and
// the target system. An emitter is a transform that places the emission and
// an action that decides when to emit: the count is decided in the action
// pass and the particles are pushed in the node pass that follows, from the
// transform of the current step. Scripts make its two subclasses only.
class KAMOParticleEmitter : public KAMOTransform, public KAMOAction {
  KAMO_LUA_FACTORY_CLASS(KAMOParticleEmitter)

 public:
  enum Shape : uint32_t { POINT = 0, CIRCLE = 1, RECT = 2 };
  // However much is asked for at once, one emission pushes at most this many.
  static constexpr uint32_t kMaxSurge = 1u << 20;

  KAMOParticleEmitter() = default;
  ~KAMOParticleEmitter() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  bool IsDone() override { return false; }

  uint32_t GetRandomEmission();
  static void GetRandomVector(RKMetaVec3D<float>& out, float minAngle, float maxAngle, float minMagnitude,
                              float maxMagnitude);
  void GetRandomParticle(RKMetaVec3D<float>& location, RKMetaVec3D<float>& velocity);
  void AddEmission(uint32_t count);
  uint32_t GetPendingEmission() const { return pendingEmission_; }

  void SetAngle(float min, float max) { angleRange_.Init(min, max); }
  void SetEmission(uint32_t min, uint32_t max) { emissionRange_[0] = min, emissionRange_[1] = max; }
  void SetMagnitude(float min, float max) { magnitudeRange_.Init(min, max); }
  void SetRadius(float min, float max);
  void SetRect(float xMin, float yMin, float xMax, float yMax);
  void SetSystem(KAMOParticleSystem* system) { system_.Set(*this, system); }
  KAMOParticleSystem* GetSystem() const { return system_.Get(); }
  // AddEmission with a count from a script: negative ones are refused, huge
  // ones clamped (both logged).
  void Surge(int64_t count, KAMOLuaState* state);

 protected:
  void OnRecompute() override;
  // Pushes count particles through frame (with its translation for the
  // places, without it for the velocities), each moved by shift.
  void Emit(uint32_t count, const RKAffine3x4& frame, const RKMetaVec3D<float>& shift);
  // Emits what surge and the timing added, from the emitter's transform.
  void EmitPending();

 private:
  static int _setAngle(lua_State* L);
  static int _setEmission(lua_State* L);
  static int _setMagnitude(lua_State* L);
  static int _setRadius(lua_State* L);
  static int _setRect(lua_State* L);
  static int _setSystem(lua_State* L);
  static int _surge(lua_State* L);

  uint32_t shape_ = POINT;
  float rect_[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // x min, x max, y min, y max
  RKMetaVec2D<float> radiusRange_{0.0f, 0.0f};
  uint32_t emissionRange_[2] = {1, 1};
  RKMetaVec2D<float> angleRange_{0.0f, 360.0f};
  RKMetaVec2D<float> magnitudeRange_{0.0f, 1.0f};
  uint32_t pendingEmission_ = 0;
  KAMORetainedPtr<KAMOParticleSystem> system_;
};

// Emits at random intervals (the frequency range is the interval in seconds).
class KAMOParticleTimedEmitter : public KAMOParticleEmitter {
  KAMO_LUA_FACTORY_CLASS(KAMOParticleTimedEmitter)

 public:
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  float GetRandomFrequency();
  void SetFrequency(float min, float max) { frequencyRange_.Init(min, max); }

 protected:
  void OnUpdate(float step) override;

 private:
  static int _setFrequency(lua_State* L);

  float time_ = 0.0f;
  float nextEmission_ = 0.0f;
  RKMetaVec2D<float> frequencyRange_{1.0f, 1.0f};
};

// Emits each time it has travelled a random distance, at points spaced along
// its path, so that trails follow a moving emitter.
class KAMOParticleDistanceEmitter : public KAMOParticleEmitter {
  KAMO_LUA_FACTORY_CLASS(KAMOParticleDistanceEmitter)

 public:
  // One recompute emits at most this many points; a longer jump starts over.
  static constexpr uint32_t kMaxPointsPerStep = 1024;

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  float GetRandomDistance();
  void Reset() { reset_ = true; }
  // Distances must be above 0 (others are refused, logged).
  bool SetDistance(float min, float max, KAMOLuaState* state);

 protected:
  void OnUpdate(float step) override;
  void OnRecompute() override;

 private:
  static int _reset(lua_State* L);
  static int _setDistance(lua_State* L);

  bool reset_ = true;
  RKMetaVec3D<float> lastPoint_{0.0f, 0.0f, 0.0f};
  RKMetaVec2D<float> distanceRange_{0.0f, 0.0f};
  float nextDistance_ = 0.0f;
};
