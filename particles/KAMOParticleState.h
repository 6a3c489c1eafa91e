#pragma once

#include <cstdint>
#include <vector>

#include "particles/KAMOParticle.h"
#include "script/KAMORetainedPtr.h"
#include "util/RKMetaVec.h"

class KAMOParticleForce;
class KAMOParticleScript;
class KAMOParticleSystem;

// One stage of a particle's life: how long a particle stays (its term), its
// mass, the forces and damping that move it, the scripts run when it enters
// and on every step, a plug-in, and the state that follows.
class KAMOParticleState : public virtual KAMOLuaObject {
  KAMO_LUA_FACTORY_CLASS(KAMOParticleState)

 public:
  KAMOParticleState() = default;
  ~KAMOParticleState() override;

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  // A particle enters this state: init script, plug-in, age, term and mass.
  void InitParticle(KAMOParticleSystem& system, KAMOParticle& particle);
  // One step of a particle in this state; at the end of its term it enters
  // the next state or dies (its state becomes null).
  void ProcessParticle(KAMOParticleSystem& system, KAMOParticle& particle, float step);
  void GatherForces(RKMetaVec3D<float>& location, RKMetaVec3D<float>& velocity, float mass, float step);

  void PushForce(KAMOParticleForce* force);
  void ClearForces();
  void SetDamping(float damping) { damping_ = damping; }
  // Ranges must hold finite values; terms are at least 0 (clamped, logged).
  void SetMass(float min, float max, KAMOLuaState* state);
  void SetTerm(float min, float max, KAMOLuaState* state);
  // Compile the script; a compiled script is fixed from then on.
  void SetInitScript(KAMOParticleScript* script);
  void SetRenderScript(KAMOParticleScript* script);
  void SetPlugin(KAMOParticlePlugin* plugin) { plugin_.Set(*this, plugin); }
  // Chains may loop (the last state back to the first, a state to itself):
  // the link that closes a loop is not retained, and is cleared when the
  // state it names goes, so that loops of states are freed like chains.
  void SetNext(KAMOParticleState* next);
  KAMOParticleState* GetNext() const { return next_; }

 private:
  // The plug-in when its registers fit the system's particles (reported once
  // when they do not).
  KAMOParticlePlugin* UsablePlugin(const KAMOParticleSystem& system);
  // Whether following next links from this state reaches target.
  bool Reaches(const KAMOParticleState* target) const;
  void ClearNext();

  static int _clearForces(lua_State* L);
  static int _pushForce(lua_State* L);
  static int _setDamping(lua_State* L);
  static int _setInitScript(lua_State* L);
  static int _setMass(lua_State* L);
  static int _setNext(lua_State* L);
  static int _setPlugin(lua_State* L);
  static int _setRenderScript(lua_State* L);
  static int _setTerm(lua_State* L);

  std::vector<KAMOParticleForce*> forces_;  // each a member
  float massMin_ = 1.0f;
  float massMax_ = 1.0f;
  float termMin_ = 1.0f;
  float termMax_ = 1.0f;
  float damping_ = 0.0f;
  KAMORetainedPtr<KAMOParticleScript> initScript_;
  KAMORetainedPtr<KAMOParticleScript> renderScript_;
  KAMORetainedPtr<KAMOParticlePlugin> plugin_;
  KAMOParticleState* next_ = nullptr;
  bool nextRetained_ = false;
  std::vector<KAMOParticleState*> loopLinkers_;  // states whose unretained next is this one
  bool reportedPlugin_ = false;
};
