#pragma once

#include <cstdint>
#include <string>

#include "particles/KAMOParticle.h"

class TiXmlElement;

// A plug-in configured by an emitter-configuration file: an XML document of
// named settings for a gravity or radial particle model. Particles keep
// their randomised values in the plug-in's registers, so any number of
// states can share one plug-in. The getters report what a script needs to
// build the system, state and emitter around it.
class KAMOParticlePexPlugin : public KAMOParticlePlugin {
  KAMO_LUA_FACTORY_CLASS(KAMOParticlePexPlugin)

 public:
  enum EmitterType : int32_t { GRAVITY = 0, RADIAL = 1 };

  KAMOParticlePexPlugin();

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  void OnInit(float* particleRegisters, float* pluginRegisters) override;
  void OnRender(float* particleRegisters, float* pluginRegisters, BASOParticleSprite& sprite, float t0, float t1,
                float term) override;

  // Reads the settings below root; name (the file) is what messages show
  // and where the texture path starts. False (logged) when the settings
  // cannot drive particles; the plug-in must then be dropped.
  bool Parse(const char* filename, const TiXmlElement* root, KAMOLuaState* state);
  // The configuration from a file of the virtual file layer; null (logged)
  // when it is missing, malformed or refused.
  static KAMOParticlePexPlugin* Load(const char* filename, KAMOLuaState* state);

  // False for a new plug-in and after a document without settings: both
  // plug-in operations then leave particles and sprites as they are.
  bool IsConfigured() const { return originReg_[0] >= 0; }
  uint32_t GetMaxParticles() const { return maxParticles_; }
  int32_t GetEmitterType() const { return emitterType_; }
  float GetLifespanMin() const { return lifespanRange_[0]; }
  float GetLifespanMax() const { return lifespanRange_[1]; }
  uint32_t GetEmissionCount() const { return emissionCount_; }
  float GetEmissionInterval() const { return emissionInterval_; }
  uint32_t GetBlendSource() const { return blendSource_; }
  uint32_t GetBlendDestination() const { return blendDestination_; }
  float GetDuration() const { return duration_; }
  const std::string& GetTextureName() const { return textureName_; }
  float GetSourceVarianceX() const { return sourcePositionVariance_[0]; }
  float GetSourceVarianceY() const { return sourcePositionVariance_[1]; }

  // The engine's blend-factor id for a GL blend factor.
  static uint32_t BlendFactorFromGL(int32_t glFactor);

 private:
  // A setting with an optional plug-in register for its per-particle value.
  struct Varied {
    float value = 0.0f;
    float variance = 0.0f;
    int32_t reg = -1;
  };

  bool ReadElement(const char* filename, const TiXmlElement& element, KAMOLuaState* state);
  void TakeRegister(Varied& setting);
  int32_t NextRegister();
  static float Current(const float* p, const Varied& setting);
  void InitGravity(float* q, float* p);
  void InitRadial(float* q, float* p);
  void RenderGravity(float* q, float* p, float dt);
  void RenderRadial(float* q, float* p, float t0, float t1, float term);

  static int _getBlendMode(lua_State* L);
  static int _getDuration(lua_State* L);
  static int _getEmission(lua_State* L);
  static int _getFrequency(lua_State* L);
  static int _getLifespan(lua_State* L);
  static int _getMaxParticles(lua_State* L);
  static int _getRect(lua_State* L);
  static int _getTextureName(lua_State* L);
  static int _load(lua_State* L);

  uint32_t maxParticles_ = 0;
  int32_t emitterType_ = GRAVITY;
  Varied lifespan_;
  float lifespanRange_[2] = {0.0f, 0.0f};
  Varied angle_;
  Varied startColor_[4];
  Varied finishColor_[4];
  Varied startSize_;
  Varied finishSize_;
  float gravity_[2] = {0.0f, 0.0f};
  Varied maxRadius_;
  float minRadius_ = 0.0f;
  Varied radialAcceleration_;
  Varied tangentialAcceleration_;
  Varied rotationStart_;
  Varied rotationEnd_;
  Varied speed_;
  float rotatePerSecond_ = 0.0f;
  float rotatePerSecondVariance_ = 0.0f;
  float sourcePosition_[2] = {0.0f, 0.0f};
  float sourcePositionVariance_[2] = {0.0f, 0.0f};
  float duration_ = 0.0f;
  uint32_t blendSource_ = 0;
  uint32_t blendDestination_ = 0;
  std::string textureName_;
  int32_t originReg_[2] = {-1, -1};
  int32_t velocityReg_[2] = {-1, -1};  // gravity model
  int32_t rotationSpeedReg_ = -1;      // radial model
  int32_t angleReg_ = -1;              // radial model
  uint32_t emissionCount_ = 1;
  float emissionInterval_ = 0.0f;
};
