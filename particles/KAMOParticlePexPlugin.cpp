/*
 * Loads an emitter-configuration XML file into a particle plug-in and then drives each particle
 * from it. Load reads and shape-checks the text, parses it, and hands the root element to Parse.
 * Parse passes each child to ReadElement's table of setters, then reserves registers and derives
 * the emission burst. Each setting with a nonzero variance gets its own plug-in register, which
 * OnInit fills with a per-particle random draw and OnRender reads back through Current. Both
 * operations branch to the gravity or radial model, whose origin, velocity or angle registers are
 * reserved after all variance registers.
 */
#include "particles/KAMOParticlePexPlugin.h"

#include <tinyxml.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "data/KAMOXmlParser.h"
#include "gfx/RGL.h"
#include "particles/KAMOParticleSystem.h"
#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaState.h"
#include "util/RKEase.h"
#include "util/RKFileSys.h"
#include "util/RKFloat.h"

namespace {

// Angles in the file and in the registers are in degrees; trigonometry needs radians.
constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;
// Emitting more often than this many seconds is bundled into larger bursts.
constexpr float kShortestInterval = 0.05f;

float linear(float from, float to, float t) { return RKEase::Interpolate(RKEase::LINEAR, from, to, t); }

// The values of an element's attributes in document order, whatever their names.
std::vector<const char*> attributeValues(const TiXmlElement& element) {
  std::vector<const char*> values;
  // ReadElement indexes values by position, so for colours and pairs only the order of the
  // attributes matters.
  for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) values.push_back(a->Value());
  return values;
}

}  // namespace

KAMOParticlePexPlugin::KAMOParticlePexPlugin() = default;

// Values not listed, negatives included, map to RGL_DST_ALPHA.
uint32_t KAMOParticlePexPlugin::BlendFactorFromGL(int32_t glFactor) {
  switch (glFactor) {
    case 0:
      return RGL_ZERO;
    case 1:
      return RGL_ONE;
    case 768:
      return RGL_SRC_COLOR;
    case 769:
      return RGL_ONE_MINUS_SRC_COLOR;
    case 770:
      return RGL_SRC_ALPHA;
    case 771:
      return RGL_ONE_MINUS_SRC_ALPHA;
    case 773:
      return RGL_ONE_MINUS_DST_ALPHA;
    case 774:
      return RGL_DST_COLOR;
    case 775:
      return RGL_ONE_MINUS_DST_COLOR;
    case 776:
      return RGL_SRC_ALPHA_SATURATE;
    default:
      return RGL_DST_ALPHA;
  }
}

// The base size counts the registers: each call grows it by one and returns the old size, so
// indices run 0, 1, 2… in allocation order.
int32_t KAMOParticlePexPlugin::NextRegister() {
  int32_t reg = GetSize();
  SetSize(reg + 1);
  return reg;
}

// A setting with no variance needs no per-particle storage, and Current then returns its value. A
// repeated variance element takes a further register and leaves the earlier one counted.
void KAMOParticlePexPlugin::TakeRegister(Varied& setting) {
  if (setting.variance != 0.0f) setting.reg = NextRegister();
}

float KAMOParticlePexPlugin::Current(const float* p, const Varied& setting) {
  return setting.reg >= 0 ? p[setting.reg] : setting.value;
}

// The checks run in order: existence, readable text, shape check, XML parse, then a root element.
// The unique_ptr frees the plug-in when Parse refuses; on success the caller receives the raw
// pointer.
KAMOParticlePexPlugin* KAMOParticlePexPlugin::Load(const char* filename, KAMOLuaState* state) {
  if (!kamo_check_file_exists(filename, state)) return nullptr;
  std::string text;
  if (!KAMOXmlParser::ReadFileText(filename, text)) {
    kamo_log(state, KAMOParticlePexPlugin_Refused_SS, filename, "the file cannot be read");
    return nullptr;
  }
  std::string fault;
  if (!KAMOXmlParser::CheckShape(text.c_str(), fault)) {
    kamo_log(state, KAMOParticlePexPlugin_Refused_SS, filename, fault.c_str());
    return nullptr;
  }
  // The library may step a multi-byte character past the end of the text.
  text.append(8, '\0');
  TiXmlDocument document;
  document.SetValue(filename);
  document.Parse(text.c_str());
  if (document.Error()) {
    kamo_log(state, KAMOXmlParser_ParseFailed_SDDS, filename, document.ErrorRow(), document.ErrorCol(),
             document.ErrorDesc());
    kamo_log(state, KAMOParticlePexPlugin_Refused_SS, filename, "it is not a well-formed XML document");
    return nullptr;
  }
  // The first element child is taken as the root, so declarations and comments before it are
  // skipped.
  const TiXmlElement* root = document.FirstChildElement();
  if (!root) {
    kamo_log(state, KAMOParticlePexPlugin_Refused_SS, filename, "it holds no element");
    return nullptr;
  }
  auto plugin = std::make_unique<KAMOParticlePexPlugin>();
  if (!plugin->Parse(filename, root, state)) return nullptr;
  return plugin.release();
}

bool KAMOParticlePexPlugin::Parse(const char* filename, const TiXmlElement* root, KAMOLuaState* state) {
  if (!root) return false;
  std::string directory = RKFileSys::GetAbsoluteDirectoryPath(RKFileSys::GetAbsoluteFilePath(filename, true).c_str());
  // Documents under this root name carry no settings for us.
  if (root->ValueStr() == "patricleEmitterConfig") return true;
  // Resetting the count makes the first variance element take register 0.
  SetSize(0);
  for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    // The texture name is the directory followed directly by the first attribute's text, whatever
    // that attribute is called.
    if (!e->FirstAttribute() || e->ValueStr().empty()) continue;
    if (e->ValueStr() == "texture") {
      textureName_ = directory + e->FirstAttribute()->Value();
      continue;
    }
    ReadElement(filename, *e, state);
  }
  // ReadElement's refusals do not stop the load. The 4 held back are exactly the model registers
  // reserved below: two for the origin, plus two for velocity or for rotation speed and angle.
  if (GetSize() > static_cast<int32_t>(KAMOParticleSystem::kMaxUserRegisters) - 4) {
    kamo_log(state, KAMOParticlePexPlugin_Refused_SS, filename, "it varies more settings than particles can hold");
    return false;
  }
  if (maxParticles_ == 0) {
    kamo_log(state, KAMOParticlePexPlugin_ValueRefused_SSS, filename, "maxParticles", "must be above 0");
    return false;
  }
  // Because the test is written as !(x > 0), a NaN lifespan is refused too.
  if (!(lifespan_.value > 0.0f)) {
    kamo_log(state, KAMOParticlePexPlugin_ValueRefused_SSS, filename, "particleLifeSpan", "must be above 0");
    return false;
  }

  originReg_[0] = NextRegister();
  originReg_[1] = NextRegister();
  if (emitterType_ == GRAVITY) {
    velocityReg_[0] = NextRegister();
    velocityReg_[1] = NextRegister();
  } else {
    rotationSpeedReg_ = NextRegister();
    angleReg_ = NextRegister();
  }

  emissionCount_ = 1;
  // The interval is lifespan / maxParticles, so a full pool is emitted once per lifespan. With 500
  // particles and lifespan 2, the interval is 0.004 s, below the floor. The count becomes
  // ceil(12.5) = 13 and the interval 13 × 0.004 = 0.052 s. With 10 particles and lifespan 1, it
  // stays 0.1 s with one particle per emission.
  emissionInterval_ = 1.0f / (static_cast<float>(maxParticles_) / lifespan_.value);
  if (emissionInterval_ < kShortestInterval) {
    // A burst never holds more particles than the pool.
    double count = std::ceil(static_cast<double>(kShortestInterval) / emissionInterval_);
    emissionCount_ = count >= maxParticles_ ? maxParticles_ : static_cast<uint32_t>(count);
    emissionInterval_ = static_cast<float>(emissionCount_) * emissionInterval_;
  }
  // The shortest life is clamped at 0, so a variance larger than the lifespan cannot give negative
  // lives.
  lifespanRange_[0] = std::max(0.0f, lifespan_.value - lifespan_.variance);
  lifespanRange_[1] = lifespan_.value + lifespan_.variance;
  return true;
}

// Each known element name maps to its attribute count and a setter that writes the field. Setters
// run only after the count and finiteness checks pass, so a refused element changes nothing.
// Unknown names are ignored and still return true.
bool KAMOParticlePexPlugin::ReadElement(const char* filename, const TiXmlElement& element, KAMOLuaState* state) {
  const std::string& key = element.ValueStr();
  std::vector<const char*> values = attributeValues(element);
  // atof gives 0 for text that is not a number.
  auto number = [&](size_t i) { return static_cast<float>(std::atof(values[i])); };
  // Whole numbers beyond 32 bits saturate rather than wrap.
  auto integer = [&](size_t i) {
    long long n = std::strtoll(values[i], nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
  };

  using Reader = std::function<void()>;
  // Plain settings write only the value. Variance settings write the variance and may take a
  // register, so the order of value and variance elements does not matter.
  auto single = [&](float& field) -> Reader { return [&] { field = number(0); }; };
  auto variance = [&](Varied& field) -> Reader {
    return [&] {
      field.variance = number(0);
      TakeRegister(field);
    };
  };
  // Attribute i sets channel i, which OnRender sends to red, green, blue and alpha in that order.
  auto color = [&](Varied* channels, bool isVariance) -> Reader {
    return [&, channels, isVariance] {
      for (size_t i = 0; i < 4; ++i) {
        if (!isVariance) {
          channels[i].value = number(i);
          continue;
        }
        channels[i].variance = number(i);
        TakeRegister(channels[i]);
      }
    };
  };
  auto pair = [&](float* field) -> Reader {
    return [&, field] {
      field[0] = number(0);
      field[1] = number(1);
    };
  };
  size_t needed = 1;
  // Names are matched exactly, letter case included, so the size-variance key must start with a
  // capital F. rotatePerSecondVariance stays a plain float: InitRadial draws the rotation speed
  // itself.
  const std::map<std::string, std::pair<size_t, Reader>> keys = {
      {"angle", {1, single(angle_.value)}},
      {"angleVariance", {1, variance(angle_)}},
      {"duration", {1, single(duration_)}},
      {"particleLifeSpan", {1, single(lifespan_.value)}},
      {"particleLifespanVariance", {1, variance(lifespan_)}},
      {"minRadius", {1, single(minRadius_)}},
      {"maxRadius", {1, single(maxRadius_.value)}},
      {"maxRadiusVariance", {1, variance(maxRadius_)}},
      {"radialAcceleration", {1, single(radialAcceleration_.value)}},
      {"radialAccelVariance", {1, variance(radialAcceleration_)}},
      {"tangentialAcceleration", {1, single(tangentialAcceleration_.value)}},
      {"tangentialAccelVariance", {1, variance(tangentialAcceleration_)}},
      {"rotatePerSecond", {1, single(rotatePerSecond_)}},
      {"rotatePerSecondVariance", {1, single(rotatePerSecondVariance_)}},
      {"rotationStart", {1, single(rotationStart_.value)}},
      {"rotationStartVariance", {1, variance(rotationStart_)}},
      {"rotationEnd", {1, single(rotationEnd_.value)}},
      {"rotationEndVariance", {1, variance(rotationEnd_)}},
      {"speed", {1, single(speed_.value)}},
      {"speedVariance", {1, variance(speed_)}},
      {"startParticleSize", {1, single(startSize_.value)}},
      {"startParticleSizeVariance", {1, variance(startSize_)}},
      {"finishParticleSize", {1, single(finishSize_.value)}},
      {"FinishParticleSizeVariance", {1, variance(finishSize_)}},
      {"startColor", {4, color(startColor_, false)}},
      {"startColorVariance", {4, color(startColor_, true)}},
      {"finishColor", {4, color(finishColor_, false)}},
      {"finishColorVariance", {4, color(finishColor_, true)}},
      {"gravity", {2, pair(gravity_)}},
      {"sourcePosition", {2, pair(sourcePosition_)}},
      {"sourcePositionVariance", {2, pair(sourcePositionVariance_)}},
      {"maxParticles", {1, [&] { maxParticles_ = static_cast<uint32_t>(std::max(0, integer(0))); }}},
      {"emitterType", {1, [&] { emitterType_ = integer(0) == GRAVITY ? GRAVITY : RADIAL; }}},
      {"blendFuncSource", {1, [&] { blendSource_ = BlendFactorFromGL(integer(0)); }}},
      {"blendFuncDestination", {1, [&] { blendDestination_ = BlendFactorFromGL(integer(0)); }}},
  };
  auto found = keys.find(key);
  if (found == keys.end()) return true;
  needed = found->second.first;
  if (values.size() < needed) {
    kamo_log(state, KAMOParticlePexPlugin_ValueRefused_SSS, filename, key.c_str(),
             "too few attributes; the element is ignored");
    return false;
  }
  // Integer settings skip this check because strtoll and the clamp always yield a finite value.
  // Every attribute the element needs is checked before its setter writes anything.
  if (key != "maxParticles" && key != "emitterType" && key.rfind("blendFunc", 0) != 0) {
    for (size_t i = 0; i < needed; ++i) {
      if (!std::isfinite(number(i))) {
        kamo_log(state, KAMOParticlePexPlugin_ValueRefused_SSS, filename, key.c_str(),
                 "not a finite number; the element is ignored");
        return false;
      }
    }
  }
  // The negative value is logged but still applied; the setter clamps it to 0, which Parse then
  // refuses.
  if (key == "maxParticles" && integer(0) < 0) {
    kamo_log(state, KAMOParticlePexPlugin_ValueRefused_SSS, filename, key.c_str(), "cannot be negative");
  }
  found->second.second();
  return true;
}

void KAMOParticlePexPlugin::OnInit(float* q, float* p) {
  // A plug-in without a configuration (new, or a skipped document) has no
  // registers to keep anything in.
  if (!IsConfigured()) return;
  // Colour and size draws are clamped at 0 from below only; rotations are not clamped. Settings
  // without a register are read from their value at render time instead.
  for (size_t i = 0; i < 4; ++i) {
    for (const Varied* channel : {&startColor_[i], &finishColor_[i]}) {
      if (channel->reg < 0) continue;
      p[channel->reg] =
          RKFloat::Rand(std::max(0.0f, channel->value - channel->variance), channel->value + channel->variance);
    }
  }
  for (const Varied* size : {&startSize_, &finishSize_}) {
    if (size->reg >= 0)
      p[size->reg] = RKFloat::Rand(std::max(0.0f, size->value - size->variance), size->value + size->variance);
  }
  for (const Varied* rotation : {&rotationStart_, &rotationEnd_}) {
    if (rotation->reg >= 0) {
      p[rotation->reg] = RKFloat::Rand(rotation->value - rotation->variance, rotation->value + rotation->variance);
    }
  }
  if (emitterType_ == GRAVITY) {
    InitGravity(q, p);
  } else {
    InitRadial(q, p);
  }
}

void KAMOParticlePexPlugin::InitGravity(float* q, float* p) {
  // Without angle variance, the heading the emitter left in q[2], q[3] is kept and turned by the
  // configured angle. For example, heading (0, 1) is 90°, and an angle of 45 gives 135°. With
  // variance, the emitter's heading is replaced.
  float a = angle_.reg >= 0 ? angle_.value + RKFloat::Rand(-angle_.variance, angle_.variance)
                            : std::atan2(q[3], q[2]) / kDegreesToRadians + angle_.value;
  // q[2] and q[3] are overwritten with the unit direction actually used.
  q[2] = rk_cos(a * kDegreesToRadians);
  q[3] = rk_sin(a * kDegreesToRadians);
  float s = speed_.value;
  if (speed_.reg >= 0) {
    s = RKFloat::Rand(speed_.value - speed_.variance, speed_.value + speed_.variance);
    p[speed_.reg] = s;
  }
  // Velocity is kept per particle, so RenderGravity can integrate it.
  p[velocityReg_[0]] = s * q[2];
  p[velocityReg_[1]] = s * q[3];
  // The spawn point is kept as the origin for the radial and tangential terms.
  p[originReg_[0]] = q[0];
  p[originReg_[1]] = q[1];
  for (const Varied* acc : {&radialAcceleration_, &tangentialAcceleration_}) {
    if (acc->reg >= 0) p[acc->reg] = RKFloat::Rand(acc->value - acc->variance, acc->value + acc->variance);
  }
}

void KAMOParticlePexPlugin::InitRadial(float* q, float* p) {
  // Unlike the gravity model, any heading the emitter left in q is ignored here.
  float a =
      angle_.reg >= 0 ? RKFloat::Rand(angle_.value - angle_.variance, angle_.value + angle_.variance) : angle_.value;
  q[2] = rk_cos(a * kDegreesToRadians);
  q[3] = rk_sin(a * kDegreesToRadians);
  // The rotation speed is always stored, drawn only when its variance is nonzero.
  p[rotationSpeedReg_] = rotatePerSecondVariance_ == 0.0f ? rotatePerSecond_
                                                          : RKFloat::Rand(rotatePerSecond_ - rotatePerSecondVariance_,
                                                                          rotatePerSecond_ + rotatePerSecondVariance_);
  p[originReg_[0]] = q[0];
  p[originReg_[1]] = q[1];
  float r = maxRadius_.value;
  if (maxRadius_.reg >= 0) {
    r = RKFloat::Rand(maxRadius_.value - maxRadius_.variance, maxRadius_.value + maxRadius_.variance);
    p[maxRadius_.reg] = r;
  }
  // The particle starts r away from its origin in direction a; with r = 100 and a = 0, q[0] grows
  // by 100.
  q[0] += rk_cos(a * kDegreesToRadians) * r;
  q[1] += rk_sin(a * kDegreesToRadians) * r;
  // The angle is stored in degrees and advanced by RenderRadial.
  p[angleReg_] = a;
}

void KAMOParticlePexPlugin::OnRender(float* q, float* p, BASOParticleSprite& sprite, float t0, float t1, float term) {
  if (!IsConfigured()) return;
  float* colour[4] = {&sprite.red, &sprite.green, &sprite.blue, &sprite.alpha};
  // t1 drives every start-to-finish blend; (t1 - t0) × term is the time step given to the gravity
  // model.
  for (size_t i = 0; i < 4; ++i) *colour[i] = linear(Current(p, startColor_[i]), Current(p, finishColor_[i]), t1);
  float s = Current(p, startSize_);
  float f = Current(p, finishSize_);
  // Equal endpoints skip the interpolation call.
  sprite.xScale = sprite.yScale = s == f ? s : linear(s, f, t1);
  float r0 = Current(p, rotationStart_);
  float r1 = Current(p, rotationEnd_);
  sprite.rotation = r0 == r1 ? r0 : linear(r0, r1, t1);
  if (emitterType_ == GRAVITY) {
    RenderGravity(q, p, (t1 - t0) * term);
  } else {
    RenderRadial(q, p, t0, t1, term);
  }
  sprite.x = q[0];
  sprite.y = q[1];
  sprite.deckIndex = 1;
}

void KAMOParticlePexPlugin::RenderGravity(float* q, float* p, float dt) {
  float originX = p[originReg_[0]];
  float originY = p[originReg_[1]];
  // q is rewritten relative to the origin here and restored, moved, at the end.
  float relX = q[0] = q[0] - originX;
  float relY = q[1] = q[1] - originY;
  // These tests use the settings, not the per-particle draws, so the square root is skipped when
  // both accelerations are configured as zero.
  bool radial = radialAcceleration_.value != 0.0f || radialAcceleration_.variance != 0.0f;
  bool tangential = tangentialAcceleration_.value != 0.0f || tangentialAcceleration_.variance != 0.0f;
  float accX = 0.0f;
  float accY = 0.0f;
  if (radial || tangential) {
    float d = std::sqrt(relX * relX + relY * relY);
    // At the origin, the direction is zero, so neither acceleration applies there.
    float nX = d != 0.0f ? relX / d : 0.0f;
    float nY = d != 0.0f ? relY / d : 0.0f;
    if (radial) {
      float value = Current(p, radialAcceleration_);
      accX = nX * value;
      accY = nY * value;
    }
    if (tangential) {
      float value = Current(p, tangentialAcceleration_);
      // The tangential direction is the radial one turned 90° counter-clockwise.
      accX += -nY * value;
      accY += nX * value;
    }
  }
  // Velocity is updated before the position uses it. With gravity (0, -10), a time step of 0.1 and
  // zero velocity, the velocity becomes (0, -1) and the particle moves down by 0.1.
  p[velocityReg_[0]] += (gravity_[0] + accX) * dt;
  p[velocityReg_[1]] += (gravity_[1] + accY) * dt;
  q[0] = p[velocityReg_[0]] * dt + originX + relX;
  q[1] = originY + p[velocityReg_[1]] * dt + relY;
}

void KAMOParticlePexPlugin::RenderRadial(float* q, float* p, float t0, float t1, float term) {
  // The angle advances by the particle's rotation speed in degrees per time unit of the step.
  p[angleReg_] += (t1 - t0) * term * p[rotationSpeedReg_];
  // The radius moves linearly from the particle's maximum radius at t1 = 0 to minRadius_ at t1 =
  // 1.
  float radius = linear(Current(p, maxRadius_), minRadius_, t1);
  float angle = p[angleReg_] * kDegreesToRadians;
  q[0] = p[originReg_[0]] - rk_cos(angle) * radius;
  q[1] = p[originReg_[1]] - rk_sin(angle) * radius;
}

void KAMOParticlePexPlugin::RegisterClassTable(KAMOLuaState& state) {
  static const luaL_Reg functions[] = {
      {"load", &_load},
      {nullptr, nullptr},
  };
  // The class table gets only load; instances are made through it.
  luaL_register(state, nullptr, functions);
}

void KAMOParticlePexPlugin::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOParticlePlugin::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getBlendMode", &_getBlendMode}, {"getDuration", &_getDuration},       {"getEmission", &_getEmission},
      {"getFrequency", &_getFrequency}, {"getLifespan", &_getLifespan},       {"getMaxParticles", &_getMaxParticles},
      {"getRect", &_getRect},           {"getTextureName", &_getTextureName}, {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// load(filename) -> a plug-in configured by the file, or nothing
int KAMOParticlePexPlugin::_load(lua_State* L) {
  // The signature is checked whatever the checking switch says.
  KAMOLuaState state(L);
  if (!state.VerifyParamTypes(1, "S", true)) return 0;
  KAMOParticlePexPlugin* plugin = Load(state.GetPath(1, ""), &state);
  if (!plugin) return 0;
  plugin->PushUserdata(state);
  return 1;
}

// getBlendMode() -> source, destination blend factors
int KAMOParticlePexPlugin::_getBlendMode(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticlePexPlugin, "U")
  state.PushU32(self->GetBlendSource());
  state.PushU32(self->GetBlendDestination());
  return 2;
}

// getDuration() -> seconds the emitter runs
int KAMOParticlePexPlugin::_getDuration(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticlePexPlugin, "U")
  state.PushFloat(self->GetDuration());
  return 1;
}

// getEmission() -> particles per emission
int KAMOParticlePexPlugin::_getEmission(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticlePexPlugin, "U")
  state.PushU32(self->GetEmissionCount());
  return 1;
}

// getFrequency() -> seconds between emissions
int KAMOParticlePexPlugin::_getFrequency(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticlePexPlugin, "U")
  state.PushFloat(self->GetEmissionInterval());
  return 1;
}

// getLifespan() -> shortest, longest life of a particle
int KAMOParticlePexPlugin::_getLifespan(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticlePexPlugin, "U")
  state.PushFloat(self->GetLifespanMin());
  state.PushFloat(self->GetLifespanMax());
  return 2;
}

// getMaxParticles() -> the pool size the configuration asks for
int KAMOParticlePexPlugin::_getMaxParticles(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticlePexPlugin, "U")
  state.PushU32(self->GetMaxParticles());
  return 1;
}

// getRect() -> xMin, yMin, xMax, yMax of the spawn area around the emitter
int KAMOParticlePexPlugin::_getRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticlePexPlugin, "U")
  state.PushFloat(-self->GetSourceVarianceX());
  state.PushFloat(-self->GetSourceVarianceY());
  state.PushFloat(self->GetSourceVarianceX());
  state.PushFloat(self->GetSourceVarianceY());
  return 4;
}

// getTextureName() -> the texture's path, absolute
int KAMOParticlePexPlugin::_getTextureName(lua_State* L) {
  KAMO_LUA_SETUP(KAMOParticlePexPlugin, "U")
  state.PushString(self->GetTextureName().c_str());
  return 1;
}
