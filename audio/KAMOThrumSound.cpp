#include "audio/KAMOThrumSound.h"

#include <cmath>
#include <cstdio>

#include "audio/KAMOThrumSampleBuffer.h"
#include "audio/ThrumSound.h"
#include "audio/ThrumSystem.h"
#include "script/KAMOLogMgr.h"
#include "sim/KAMOEaseDriver.h"

KAMOThrumSound::~KAMOThrumSound() { THRUM::Sound::dispose(sound_); }

uint32_t KAMOThrumSound::AttrID(Attribute attribute) {
  return KAMOAttrOp::PackID(KAMOTypeID<KAMOThrumSound>::GetID(), attribute);
}

void KAMOThrumSound::SetSound(THRUM::Sound* sound) {
  THRUM::Sound::dispose(sound_);
  sound_ = sound;
}

void KAMOThrumSound::RegisterClassTable(KAMOLuaState& state) {
  KAMONode::RegisterClassTable(state);
  state.PushU32(AttrID(ATTR_VOLUME));
  lua_setfield(state, -2, "ATTR_VOLUME");
}

void KAMOThrumSound::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMONode::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getLength", &_getLength},
      {"getPosition", &_getPosition},
      {"getVolume", &_getVolume},
      {"isLooping", &_isLooping},
      {"isPaused", &_isPaused},
      {"isPlaying", &_isPlaying},
      {"load", &_load},
      {"moveVolume", &_moveVolume},
      {"pause", &_pause},
      {"play", &_play},
      {"seekVolume", &_seekVolume},
      {"setLooping", &_setLooping},
      {"setLoopPoints", &_setLoopPoints},
      {"setPosition", &_setPosition},
      {"setVolume", &_setVolume},
      {"stop", &_stop},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

bool KAMOThrumSound::HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) {
  if (!KAMOAttrOp::BelongsTo(attrId, KAMOTypeID<KAMOThrumSound>::GetID()) ||
      KAMOAttrOp::IndexOf(attrId) != ATTR_VOLUME) {
    return KAMONode::HandleAttrOp(attrId, op, opCode);
  }
  if (!sound_) {
    op.Apply(0.0f, opCode, KAMOAttrOp::ATTR_READ_WRITE);  // known, but nothing to change
    return true;
  }
  sound_->setVolume(op.Apply(sound_->getVolume(), opCode, KAMOAttrOp::ATTR_READ_WRITE));
  return true;
}

int KAMOThrumSound::easeVolume(KAMOLuaState& state, KAMOThrumSound* self, float delta) {
  const float length = state.GetFloat(3, 0.0f);
  if (length > 0.0f) {
    auto* driver = new KAMOEaseDriver();
    driver->ReserveLinks(1);
    driver->SetLink(0, self, AttrID(ATTR_VOLUME), delta, state.GetU32(4, RKEase::SMOOTH));
    driver->StartAndPush(state, length);
    return 1;
  }
  self->sound_->setVolume(self->sound_->getVolume() + delta);
  self->MarkDirty();
  return 0;
}

// getLength() -> seconds
int KAMOThrumSound::_getLength(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  if (!self->sound_) return 0;
  THRUM::SoundInfo info;
  state.PushDouble(self->sound_->getInfo(info).length);
  return 1;
}

// getPosition() -> seconds
int KAMOThrumSound::_getPosition(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  if (!self->sound_) return 0;
  state.PushDouble(self->sound_->getPosition());
  return 1;
}

// getVolume() -> 0 to 1
int KAMOThrumSound::_getVolume(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  if (!self->sound_) return 0;
  state.PushFloat(self->sound_->getVolume());
  return 1;
}

// isLooping() -> boolean
int KAMOThrumSound::_isLooping(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  if (!self->sound_) return 0;
  state.PushBoolean(self->sound_->isLooping());
  return 1;
}

// isPaused() -> boolean
int KAMOThrumSound::_isPaused(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  if (!self->sound_) return 0;
  state.PushBoolean(self->sound_->isPaused());
  return 1;
}

// isPlaying() -> boolean
int KAMOThrumSound::_isPlaying(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  if (!self->sound_) return 0;
  state.PushBoolean(self->sound_->isPlaying());
  return 1;
}

// load(path or sample buffer, loadIntoMemory = true): replaces the sound; a
// sample buffer's samples are shared, not copied
int KAMOThrumSound::_load(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  self->SetSound(nullptr);
  if (auto* buffer = state.IsEngineUserdata(2) ? state.GetObject<KAMOThrumSampleBuffer>(2, false) : nullptr) {
    THRUM::Sound* sound = THRUM::Sound::createFromBuffer(buffer->GetInfo(), buffer->GetSamples(), false);
    if (!sound && buffer->GetSamples() && !THRUM::System::get()) {
      std::fprintf(stderr, "No audio output: the sample buffer was not loaded\n");
    }
    self->SetSound(sound);
    return 0;
  }
  if (!state.HasType(2, LUA_TSTRING)) return 0;
  const char* path = state.GetPath(2, "");
  if (!kamo_check_file_exists(path, &state)) return 0;
  if (!THRUM::System::get()) {
    std::fprintf(stderr, "No audio output: %s was not loaded\n", path);
    return 0;
  }
  self->SetSound(THRUM::Sound::create(path, state.GetBoolean(3, true)));
  return 0;
}

// moveVolume(delta = 0, length = 0, mode = SMOOTH) -> the ease driver, or
// nothing when the change is made at once
int KAMOThrumSound::_moveVolume(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "UNN")
  if (!self->sound_) return 0;
  return easeVolume(state, self, state.GetFloat(2, 0.0f));
}

// pause()
int KAMOThrumSound::_pause(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  if (self->sound_) self->sound_->pause();
  return 0;
}

// play(): from where it stands; a playing sound restarts
int KAMOThrumSound::_play(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  if (self->sound_) self->sound_->play();
  return 0;
}

// seekVolume(target = 0, length = 0, mode = SMOOTH) -> the ease driver, or
// nothing when the change is made at once
int KAMOThrumSound::_seekVolume(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "UNN")
  if (!self->sound_) return 0;
  return easeVolume(state, self, state.GetFloat(2, 0.0f) - self->sound_->getVolume());
}

// setLooping(looping = false)
int KAMOThrumSound::_setLooping(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  if (self->sound_) self->sound_->setLooping(state.GetBoolean(2, false));
  return 0;
}

// setLoopPoints(start = 0, end = 0): seconds; equal points clear the region
int KAMOThrumSound::_setLoopPoints(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  if (self->sound_) self->sound_->setLoopPoints(state.GetDouble(2, 0.0), state.GetDouble(3, 0.0));
  return 0;
}

// setPosition(seconds = 0); a value that is no finite number is refused
int KAMOThrumSound::_setPosition(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  double seconds = state.GetDouble(2, 0.0);
  if (!std::isfinite(seconds)) {
    kamo_log(&state, KAMOThrumSound_PositionRefused_F, seconds);
    return 0;
  }
  if (self->sound_) self->sound_->setPosition(seconds);
  return 0;
}

// setVolume(volume = 0): at once, without an update of the node
int KAMOThrumSound::_setVolume(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  if (self->sound_) self->sound_->setVolume(state.GetFloat(2, 0.0f));
  return 0;
}

// stop(): back to the start
int KAMOThrumSound::_stop(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  if (self->sound_) self->sound_->stop();
  return 0;
}
