// The sound node: loading, playing and the volume attribute, then its
// script functions.
#include "audio/KAMOThrumSound.h"

#include <cmath>
#include <cstdio>

#include "audio/KAMOThrumSampleBuffer.h"
#include "audio/ThrumSound.h"
#include "audio/ThrumSystem.h"
#include "script/KAMOLogMgr.h"
#include "sim/KAMOEaseDriver.h"

namespace {

// These overloads let pushIfAny push either result type of the getters through one template.
void pushValue(KAMOLuaState& state, double value) { state.PushDouble(value); }
void pushValue(KAMOLuaState& state, bool value) { state.PushBoolean(value); }

// What fn answers of the sound, or nothing without one.
template <typename T, typename Fn>
std::optional<T> ask(const THRUM::Sound* sound, Fn fn) {
  // Without a sound, fn is not called and the result is empty.
  if (!sound) return std::nullopt;
  return fn(*sound);
}

// A getter's result, or none without a sound.
template <typename T>
int pushIfAny(KAMOLuaState& state, const std::optional<T>& value) {
  // An empty optional gives 0 Lua results, so a script sees nil from a getter on a node with no
  // sound.
  if (!value) return 0;
  pushValue(state, *value);
  return 1;
}

}  // namespace

// The node owns sound_, and the destructor hands it to dispose even when nothing was loaded.
KAMOThrumSound::~KAMOThrumSound() { THRUM::Sound::dispose(sound_); }

uint32_t KAMOThrumSound::AttrID(Attribute attribute) {
  // Packs the class's type id with the attribute index; HandleAttrOp takes it apart again with
  // BelongsTo and IndexOf.
  return KAMOAttrOp::PackID(KAMOTypeID<KAMOThrumSound>::GetID(), attribute);
}

void KAMOThrumSound::SetSound(THRUM::Sound* sound) {
  // The old sound is disposed before the new pointer is stored. Passing nullptr just releases the
  // current sound.
  THRUM::Sound::dispose(sound_);
  sound_ = sound;
}

void KAMOThrumSound::RegisterClassTable(KAMOLuaState& state) {
  // ATTR_VOLUME is published on the class table as the packed id, so scripts pass the same value
  // that HandleAttrOp matches.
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
  // Ids of other types, or other indices of this type, go to the base node's handler.
  if (!KAMOAttrOp::BelongsTo(attrId, KAMOTypeID<KAMOThrumSound>::GetID()) ||
      KAMOAttrOp::IndexOf(attrId) != ATTR_VOLUME) {
    return KAMONode::HandleAttrOp(attrId, op, opCode);
  }
  if (!sound_) {
    // Without a sound the op is still applied to 0.0 and true is returned, so the attribute still
    // counts as handled.
    op.Apply(0.0f, opCode, KAMOAttrOp::ATTR_READ_WRITE);  // known, but nothing to change
    return true;
  }
  // The op receives the current volume, and its result becomes the new volume, so the read and the
  // write pass through one call.
  sound_->setVolume(op.Apply(sound_->getVolume(), opCode, KAMOAttrOp::ATTR_READ_WRITE));
  return true;
}

void KAMOThrumSound::Load(const char* path, bool loadIntoMemory, KAMOLuaState* state) {
  // The old sound is released first, so every early return below leaves the node without a sound.
  SetSound(nullptr);
  if (!kamo_check_file_exists(path, state)) return;
  if (!THRUM::System::get()) {
    std::fprintf(stderr, "No audio output: %s was not loaded\n", path);
    return;
  }
  SetSound(THRUM::Sound::create(path, loadIntoMemory));
}

void KAMOThrumSound::Load(const KAMOThrumSampleBuffer& buffer) {
  SetSound(nullptr);
  // The buffer's info and sample block are passed to createFromBuffer and the result is stored as
  // is, even when creation fails.
  THRUM::Sound* sound = THRUM::Sound::createFromBuffer(buffer.GetInfo(), buffer.GetSamples(), false);
  // The message appears only when the buffer has samples and no audio system exists; an empty
  // buffer fails quietly.
  if (!sound && buffer.GetSamples() && !THRUM::System::get()) {
    std::fprintf(stderr, "No audio output: the sample buffer was not loaded\n");
  }
  SetSound(sound);
}

std::optional<double> KAMOThrumSound::GetLength() const {
  // getInfo fills a local SoundInfo, and the length field of the returned info is the result.
  return ask<double>(sound_, [](const THRUM::Sound& sound) {
    THRUM::SoundInfo info;
    return sound.getInfo(info).length;
  });
}

std::optional<double> KAMOThrumSound::GetPosition() const {
  return ask<double>(sound_, [](const THRUM::Sound& sound) { return sound.getPosition(); });
}

std::optional<double> KAMOThrumSound::GetVolume() const {
  return ask<double>(sound_, [](const THRUM::Sound& sound) { return sound.getVolume(); });
}

std::optional<bool> KAMOThrumSound::IsLooping() const {
  return ask<bool>(sound_, [](const THRUM::Sound& sound) { return sound.isLooping(); });
}

std::optional<bool> KAMOThrumSound::IsPaused() const {
  return ask<bool>(sound_, [](const THRUM::Sound& sound) { return sound.isPaused(); });
}

std::optional<bool> KAMOThrumSound::IsPlaying() const {
  return ask<bool>(sound_, [](const THRUM::Sound& sound) { return sound.isPlaying(); });
}

void KAMOThrumSound::Play() {
  // Play, Pause, Stop and the setters below do nothing while sound_ is null.
  if (sound_) sound_->play();
}

void KAMOThrumSound::Pause() {
  if (sound_) sound_->pause();
}

void KAMOThrumSound::Stop() {
  if (sound_) sound_->stop();
}

void KAMOThrumSound::SetLooping(bool looping) {
  if (sound_) sound_->setLooping(looping);
}

void KAMOThrumSound::SetLoopPoints(double start, double end) {
  if (sound_) sound_->setLoopPoints(start, end);
}

bool KAMOThrumSound::SetPosition(double seconds, KAMOLuaState* state) {
  // NaN and infinities are logged and refused. A finite value returns true even when there is no
  // sound to move.
  if (!std::isfinite(seconds)) {
    kamo_log(state, KAMOThrumSound_PositionRefused_F, seconds);
    return false;
  }
  if (sound_) sound_->setPosition(seconds);
  return true;
}

void KAMOThrumSound::SetVolume(float volume) {
  if (sound_) sound_->setVolume(volume);
}

int KAMOThrumSound::MoveVolume(float delta, float length, uint32_t mode, KAMOLuaState& state) {
  if (!sound_) return 0;
  // A positive length builds a one-link ease driver and pushes it as the single Lua result. Zero
  // or negative lengths change the volume at once.
  if (length > 0.0f) {
    auto* driver = new KAMOEaseDriver();
    driver->ReserveLinks(1);
    // The link targets this node's packed ATTR_VOLUME id, which HandleAttrOp resolves to sound_ on
    // each update.
    driver->SetLink(0, this, AttrID(ATTR_VOLUME), delta, mode);
    driver->StartAndPush(state, length);
    return 1;
  }
  // An immediate move adds delta to the current volume and marks the node dirty, which SetVolume
  // does not do.
  sound_->setVolume(sound_->getVolume() + delta);
  MarkDirty();
  return 0;
}

int KAMOThrumSound::SeekVolume(float target, float length, uint32_t mode, KAMOLuaState& state) {
  if (!sound_) return 0;
  // The absolute target becomes a delta from the current volume. For example, target 0.2 from 0.8
  // gives a delta of -0.6, and the length and mode pass through unchanged.
  return MoveVolume(target - sound_->getVolume(), length, mode, state);
}

// --- Script functions ---

// getLength() -> seconds
int KAMOThrumSound::_getLength(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  return pushIfAny(state, self->GetLength());
}

// getPosition() -> seconds
int KAMOThrumSound::_getPosition(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  return pushIfAny(state, self->GetPosition());
}

// getVolume() -> 0 to 1
int KAMOThrumSound::_getVolume(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  return pushIfAny(state, self->GetVolume());
}

// isLooping() -> boolean
int KAMOThrumSound::_isLooping(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  return pushIfAny(state, self->IsLooping());
}

// isPaused() -> boolean
int KAMOThrumSound::_isPaused(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  return pushIfAny(state, self->IsPaused());
}

// isPlaying() -> boolean
int KAMOThrumSound::_isPlaying(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  return pushIfAny(state, self->IsPlaying());
}

// load(path or sample buffer, loadIntoMemory = true): replaces the sound; a
// sample buffer's samples are shared, not copied; anything else leaves none
int KAMOThrumSound::_load(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  if (auto* buffer = state.IsEngineUserdata(2) ? state.GetObject<KAMOThrumSampleBuffer>(2, false) : nullptr) {
    self->Load(*buffer);
  } else if (state.HasType(2, LUA_TSTRING)) {
    // loadIntoMemory defaults to true, and the state is passed so that the file-existence check
    // can report through it.
    self->Load(state.GetPath(2, ""), state.GetBoolean(3, true), &state);
  } else {
    // Anything that is neither a sample buffer nor a string, nil included, clears the sound.
    self->SetSound(nullptr);
  }
  return 0;
}

// moveVolume(delta = 0, length = 0, mode = SMOOTH) -> the ease driver, or
// nothing when the change is made at once
int KAMOThrumSound::_moveVolume(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "UNN")
  return self->MoveVolume(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetU32(4, RKEase::SMOOTH), state);
}

// pause()
int KAMOThrumSound::_pause(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  self->Pause();
  return 0;
}

// play(): from where it stands; a playing sound restarts
int KAMOThrumSound::_play(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  self->Play();
  return 0;
}

// seekVolume(target = 0, length = 0, mode = SMOOTH) -> the ease driver, or
// nothing when the change is made at once
int KAMOThrumSound::_seekVolume(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "UNN")
  return self->SeekVolume(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetU32(4, RKEase::SMOOTH), state);
}

// setLooping(looping = false)
int KAMOThrumSound::_setLooping(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  self->SetLooping(state.GetBoolean(2, false));
  return 0;
}

// setLoopPoints(start = 0, end = 0): seconds; equal points clear the region
int KAMOThrumSound::_setLoopPoints(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  self->SetLoopPoints(state.GetDouble(2, 0.0), state.GetDouble(3, 0.0));
  return 0;
}

// setPosition(seconds = 0); a value that is no finite number is refused
int KAMOThrumSound::_setPosition(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  self->SetPosition(state.GetDouble(2, 0.0), &state);
  return 0;
}

// setVolume(volume = 0): at once, without an update of the node
int KAMOThrumSound::_setVolume(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  self->SetVolume(state.GetFloat(2, 0.0f));
  return 0;
}

// stop(): back to the start
int KAMOThrumSound::_stop(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSound, "U")
  self->Stop();
  return 0;
}
