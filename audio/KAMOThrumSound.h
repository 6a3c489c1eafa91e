// The script class of a sound: a node owning one sound of the audio library,
// its native methods and its script functions.
#pragma once

#include <optional>

#include "sim/KAMONode.h"

class KAMOThrumSampleBuffer;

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

  // Loads replace the sound; without an audio system they leave none and say
  // so on standard error. A sample buffer's samples are shared, not copied.
  void Load(const char* path, bool loadIntoMemory, KAMOLuaState* state = nullptr);
  void Load(const KAMOThrumSampleBuffer& buffer);

  // Without a sound the getters give nothing and the rest does nothing.
  std::optional<double> GetLength() const;
  std::optional<double> GetPosition() const;
  std::optional<double> GetVolume() const;
  std::optional<bool> IsLooping() const;
  std::optional<bool> IsPaused() const;
  std::optional<bool> IsPlaying() const;
  void Play();
  void Pause();
  void Stop();
  void SetLooping(bool looping);
  void SetLoopPoints(double start, double end);
  // Refuses (logs, false) a position that is no finite number.
  bool SetPosition(double seconds, KAMOLuaState* state = nullptr);
  // At once, without an update of the node.
  void SetVolume(float volume);
  // Moves the volume by delta: over length seconds through an ease driver
  // pushed on the script stack (1 result), or at once (0 results).
  int MoveVolume(float delta, float length, uint32_t mode, KAMOLuaState& state);
  int SeekVolume(float target, float length, uint32_t mode, KAMOLuaState& state);

 private:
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
