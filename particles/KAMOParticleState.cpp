/*
 * Moves particles through a chain of states. On entry, a state runs its init script and plug-in
 * and draws a term and mass for the particle. Each step then ages the particle, integrates its
 * forces into registers 0 to 3 (x, y, dx, dy), runs the render script and plug-in, and hands the
 * particle on once its term is over. A state holds its forces, scripts, plug-in and next state as
 * members. A next link that would close a loop is kept without a reference and listed in the
 * target's loopLinkers_, so whichever end goes first clears it.
 */
#include "particles/KAMOParticleState.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "particles/KAMOParticleForce.h"
#include "particles/KAMOParticleScript.h"
#include "particles/KAMOParticleSystem.h"
#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaState.h"
#include "util/RKFloat.h"

KAMOParticleState::~KAMOParticleState() {
  ClearForces();
  initScript_.Set(*this, nullptr);
  renderScript_.Set(*this, nullptr);
  plugin_.Set(*this, nullptr);
  std::vector<KAMOParticleState*> linkers;
  // Swapped out first so this list is already empty while the loop links into this state are cut.
  linkers.swap(loopLinkers_);
  // Loop links hold no reference, so only the pointer is cleared; without this those states would
  // keep a dangling next_.
  for (KAMOParticleState* linker : linkers) linker->next_ = nullptr;
  ClearNext();
}

bool KAMOParticleState::Reaches(const KAMOParticleState* target) const {
  std::unordered_set<const KAMOParticleState*> seen;
  // Walks the next_ chain from this state itself, stopping at the end or at the first state seen
  // twice. For A to B to A, asking from B whether A is reached gives true after one step.
  for (const KAMOParticleState* state = this; state && seen.insert(state).second; state = state->next_) {
    if (state == target) return true;
  }
  return false;
}

void KAMOParticleState::ClearNext() {
  KAMOParticleState* old = next_;
  bool retained = nextRetained_;
  // The fields are cleared before the release, which may destroy the old state and run its own
  // unlinking.
  next_ = nullptr;
  nextRetained_ = false;
  if (!old) return;
  if (retained) {
    ReleaseMember(old);
  } else if (old != this) {
    auto& linkers = old->loopLinkers_;
    linkers.erase(std::remove(linkers.begin(), linkers.end(), this), linkers.end());
  }
}

void KAMOParticleState::SetNext(KAMOParticleState* next) {
  if (next == next_) return;
  // Held across the clearing, which may free the chain that keeps it.
  if (next) next->RetainObject();
  ClearNext();
  if (!next) return;
  // Linking to a state whose chain leads back here would close a loop. Retaining it would make the
  // states keep each other, so the link stays unretained and is recorded with the target instead.
  if (next->Reaches(this)) {
    if (next != this) next->loopLinkers_.push_back(this);
  } else {
    AcquireMember(next);
    nextRetained_ = true;
  }
  next_ = next;
  // Drops the temporary hold taken above; a retained link is now kept by AcquireMember.
  next->ReleaseObject();
}

void KAMOParticleState::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"clearForces", &_clearForces}, {"pushForce", &_pushForce},
      {"setDamping", &_setDamping},   {"setInitScript", &_setInitScript},
      {"setMass", &_setMass},         {"setPlugin", &_setPlugin},
      {"setNext", &_setNext},         {"setRenderScript", &_setRenderScript},
      {"setTerm", &_setTerm},         {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

KAMOParticlePlugin* KAMOParticleState::UsablePlugin(const KAMOParticleSystem& system) {
  KAMOParticlePlugin* plugin = plugin_.Get();
  if (!plugin) return nullptr;
  // Computed in 64 bits so a large size plus the base cannot overflow. The plug-in's registers
  // start at kPluginRegisterBase and must all fit in the system's registers.
  int64_t needed = static_cast<int64_t>(plugin->GetSize()) + KAMOParticlePlugin::kPluginRegisterBase;
  if (plugin->GetSize() >= 0 && needed <= static_cast<int64_t>(system.GetRegisterCount())) return plugin;
  // A plug-in that does not fit is skipped every time but logged only once per state.
  if (!reportedPlugin_) {
    reportedPlugin_ = true;
    kamo_log(nullptr, KAMOParticleState_PluginSkipped_DD, plugin->GetSize(),
             static_cast<int>(system.GetRegisterCount()));
  }
  return nullptr;
}

void KAMOParticleState::InitParticle(KAMOParticleSystem& system, KAMOParticle& particle) {
  // The init script runs at t0 = t1 = 0, before the plug-in sees the registers.
  if (KAMOParticleScript* script = initScript_.Get()) script->Run(system, particle, 0.0f, 0.0f);
  if (KAMOParticlePlugin* plugin = UsablePlugin(system)) {
    plugin->OnInit(particle.registers, particle.registers + KAMOParticlePlugin::kPluginRegisterBase);
  }
  // Age, term and mass are set after the script and plug-in, so they cannot be changed by them.
  particle.age = 0.0f;
  particle.term = RKFloat::Rand(termMin_, termMax_);
  particle.mass = RKFloat::Rand(massMin_, massMax_);
  particle.state = this;
}

void KAMOParticleState::ProcessParticle(KAMOParticleSystem& system, KAMOParticle& particle, float step) {
  float t0 = 0.0f;
  float t1 = 1.0f;
  // t0 and t1 are the normalised age before and after the step. With age clamped to the term, t1
  // never passes 1: for term 2, age 1.5 and step 1, t0 is 0.75 and t1 is 1.
  if (particle.term > 0.0f) {
    t0 = particle.age / particle.term;
    particle.age += step;
    if (particle.term < particle.age) particle.age = particle.term;
    t1 = particle.age / particle.term;
  } else {
    // No time to spend here: the whole way in one step.
    particle.age = particle.term;
  }

  float* registers = particle.registers;
  RKMetaVec3D<float> location{registers[0], registers[1], 0.0f};
  RKMetaVec3D<float> velocity{registers[2], registers[3], 0.0f};
  // Forces are applied before the render script, so the script reads this step's location and
  // velocity.
  GatherForces(location, velocity, particle.mass, step);
  registers[0] = location.x;
  registers[1] = location.y;
  registers[2] = velocity.x;
  registers[3] = velocity.y;

  if (KAMOParticleScript* script = renderScript_.Get()) script->Run(system, particle, t0, t1);
  if (KAMOParticlePlugin* plugin = UsablePlugin(system)) {
    BASOParticleSprite sprite;
    plugin->OnRender(registers, registers + KAMOParticlePlugin::kPluginRegisterBase, sprite, t0, t1, particle.term);
    // The plug-in's sprite is pushed after any sprites pushed by the render script.
    system.PushSprite(sprite);
  }

  if (particle.age >= particle.term) {
    if (KAMOParticleState* next = next_) {
      // Entering the next state resets age, term and mass; a self link restarts the particle in
      // this state.
      next->InitParticle(system, particle);
    } else {
      // A particle with no state has ended.
      particle.state = nullptr;
    }
  }
}

void KAMOParticleState::GatherForces(RKMetaVec3D<float>& location, RKMetaVec3D<float>& velocity, float mass,
                                     float step) {
  RKMetaVec3D<float> acceleration{0.0f, 0.0f, 0.0f};
  RKMetaVec3D<float> offset{0.0f, 0.0f, 0.0f};
  // Each force adds to the acceleration and the offset, in the order the forces were pushed.
  for (KAMOParticleForce* force : forces_) force->Eval(location, mass, acceleration, offset);
  velocity.x += acceleration.x * step;
  velocity.y += acceleration.y * step;
  // Damping is applied as a factor per step: damping 0.5 over 0.1 s keeps 0.95 of the velocity,
  // and damping times step of 1 or more stops the particle.
  float d = RKFloat::Clamp(1.0f - damping_ * step, 0.0f, 1.0f);
  velocity.x *= d;
  velocity.y *= d;
  velocity.z *= d;
  // The location moves by the updated velocity. The offset moves it for this step only and is
  // never stored in the velocity.
  location.x += (velocity.x + offset.x) * step;
  location.y += (velocity.y + offset.y) * step;
}

void KAMOParticleState::PushForce(KAMOParticleForce* force) {
  if (!force) return;
  AcquireMember(force);
  forces_.push_back(force);
}

void KAMOParticleState::ClearForces() {
  std::vector<KAMOParticleForce*> forces;
  // Swapped out first so releasing a force never sees a half-cleared list.
  forces.swap(forces_);
  for (KAMOParticleForce* force : forces) ReleaseMember(force);
}

void KAMOParticleState::SetMass(float min, float max, KAMOLuaState* state) {
  if (!std::isfinite(min) || !std::isfinite(max)) {
    // The bound that is logged is min when min is not finite, otherwise max.
    kamo_log(state, KAMOParticle_ValueRefused_SFS, "setMass", std::isfinite(min) ? max : min, "masses must be finite");
    return;
  }
  massMin_ = min;
  massMax_ = max;
}

void KAMOParticleState::SetTerm(float min, float max, KAMOLuaState* state) {
  if (!std::isfinite(min) || !std::isfinite(max)) {
    // A term that is not a number would never end.
    kamo_log(state, KAMOParticle_ValueRefused_SFS, "setTerm", std::isfinite(min) ? max : min, "terms must be finite");
    return;
  }
  // Each negative bound is logged and raised to 0, so a term drawn from the range is never
  // negative.
  for (float* bound : {&min, &max}) {
    if (*bound < 0.0f) {
      kamo_log(state, KAMOParticle_ValueClamped_SFFS, "setTerm", *bound, 0.0, "terms are at least 0");
      *bound = 0.0f;
    }
  }
  termMin_ = min;
  termMax_ = max;
}

void KAMOParticleState::SetInitScript(KAMOParticleScript* script) {
  // Compiling fixes the script: later instruction calls on it append nothing. Compile returns at
  // once for a script that is already compiled.
  if (script) script->Compile();
  if (script != initScript_.Get()) initScript_.Set(*this, script);
}

void KAMOParticleState::SetRenderScript(KAMOParticleScript* script) {
  if (script) script->Compile();
  if (script != renderScript_.Get()) renderScript_.Set(*this, script);
}

// clearForces(): drops every force
int KAMOParticleState::_clearForces(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleState, "U")
  self->ClearForces();
  return 0;
}

// pushForce(force): one more force, applied after the others
int KAMOParticleState::_pushForce(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleState, "UU")
  self->PushForce(state.GetObject<KAMOParticleForce>(2, true));
  return 0;
}

// setDamping(damping = 0): the share of velocity lost per second
int KAMOParticleState::_setDamping(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleState, "Un")
  self->SetDamping(state.GetFloat(2, 0.0f));
  return 0;
}

// setInitScript(script or nil): run when a particle enters
int KAMOParticleState::_setInitScript(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleState, "Uu")
  self->SetInitScript(state.GetObject<KAMOParticleScript>(2, true));
  return 0;
}

// setMass(min = 0, max = min)
int KAMOParticleState::_setMass(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleState, "Unn")
  float min = state.GetFloat(2, 0.0f);
  // max defaults to min, giving a fixed mass.
  self->SetMass(min, state.GetFloat(3, min), &state);
  return 0;
}

// setPlugin(plugin or nil)
int KAMOParticleState::_setPlugin(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleState, "Uu")
  self->SetPlugin(state.GetObject<KAMOParticlePlugin>(2, true));
  return 0;
}

// setNext(state or nil): entered when the term is over; none ends the particle
int KAMOParticleState::_setNext(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleState, "Uu")
  self->SetNext(state.GetObject<KAMOParticleState>(2, true));
  return 0;
}

// setRenderScript(script or nil): run every step
int KAMOParticleState::_setRenderScript(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleState, "Uu")
  self->SetRenderScript(state.GetObject<KAMOParticleScript>(2, true));
  return 0;
}

// setTerm(min = 0, max = min): seconds a particle stays
int KAMOParticleState::_setTerm(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticleState, "Unn")
  float min = state.GetFloat(2, 0.0f);
  self->SetTerm(min, state.GetFloat(3, min), &state);
  return 0;
}
