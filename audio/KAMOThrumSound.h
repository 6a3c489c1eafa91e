#pragma once

#include "sim/KAMONode.h"

namespace THRUM {
class Sound;
}

// A node owning one sound of the audio library. Its volume is the attribute
// ATTR_VOLUME, so ease drivers fade it. Until a load succeeds the sound's
// methods do nothing; a load while no audio system exists leaves it without
// a sound and says so on standard error.
class KAMOThrumSound : public KAMONode {
  KAMO_LUA_FACTORY_CLASS(KAMOThrumSound)

 public:
  enum Attribute : uint32_t { ATTR_VOLUME = 0 };

  KAMOThrumSound() = default;
  ~KAMOThrumSound() override;

  static uint32_t AttrID(Attribute attribute);
  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  bool HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) override;

  THRUM::Sound* GetSound() const { return sound_; }
  void SetSound(THRUM::Sound* sound);

 private:
  // The ease driver of moveVolume and seekVolume, or (length 0) the change at once.
  static int easeVolume(KAMOLuaState& state, KAMOThrumSound* self, float delta);

  static int _getLength(lua_State* L);
  static int _getPosition(lua_State* L);
  static int _getVolume(lua_State* L);
  static int _isLooping(lua_State* L);
  static int _isPaused(lua_State* L);
  static int _isPlaying(lua_State* L);
  static int _load(lua_State* L);
  static int _moveVolume(lua_State* L);
  static int _pause(lua_State* L);
  static int _play(lua_State* L);
  static int _seekVolume(lua_State* L);
  static int _setLooping(lua_State* L);
  static int _setLoopPoints(lua_State* L);
  static int _setPosition(lua_State* L);
  static int _setVolume(lua_State* L);
  static int _stop(lua_State* L);

  THRUM::Sound* sound_ = nullptr;
};
