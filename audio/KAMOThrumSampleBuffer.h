#pragma once

#include "audio/ThrumSource.h"
#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaObject.h"

// Decoded float samples (interleaved) that a script fills, reads and hands to
// sounds. A sound playing the samples shares them: replacing or freeing the
// buffer's samples never pulls them from under it.
class KAMOThrumSampleBuffer : public virtual KAMOLuaObject {
  KAMO_LUA_FACTORY_CLASS(KAMOThrumSampleBuffer)

 public:
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  const THRUM::SampleBlock& GetSamples() const { return samples_; }
  const THRUM::SoundInfo& GetInfo() const { return info_; }
  uint32_t GetSampleCount() const { return count_; }
  // Fresh samples, all 0.0; false (and nothing changed) beyond the channels
  // or samples an in-memory sound may have.
  bool Prepare(uint32_t channels, uint32_t frames, double sampleRate);
  bool Load(const char* path);

 private:
  static int _load(lua_State* L);
  static int _getInfo(lua_State* L);
  static int _getData(lua_State* L);
  static int _setData(lua_State* L);
  static int _setRawData(lua_State* L);
  static int _prepareBuffer(lua_State* L);

  THRUM::SampleBlock samples_;
  THRUM::SoundInfo info_;
  uint32_t count_ = 0;
};
