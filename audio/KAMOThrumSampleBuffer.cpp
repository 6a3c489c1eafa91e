/*
 * Holds interleaved float samples and their SoundInfo, and exposes them to scripts. Prepare and
 * Load each replace samples_, info_ and count_, and the script functions bound every sample access
 * by count_. getData and setData move samples through Lua tables. setRawData converts 16-bit
 * little-endian bytes into floats. prepareBuffer allocates fresh samples for a script to fill
 * before a sound shares them.
 */
#include "audio/KAMOThrumSampleBuffer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/ThrumLimits.h"
#include "audio/ThrumSound.h"

// The count is computed in size_t before the limit check. For example, 2 channels of 44100 frames
// give 88200 samples. On refusal the early return comes before every assignment, so nothing is
// replaced.
bool KAMOThrumSampleBuffer::Prepare(uint32_t channels, uint32_t frames, double sampleRate) {
  const size_t count = static_cast<size_t>(channels) * frames;
  if (channels > THRUM::kMaxChannels || count > THRUM::BufferedAudioSource::kMaxMemorySamples) return false;
  samples_ = THRUM::makeSampleBlock(count);
  count_ = static_cast<uint32_t>(count);
  // The width is 32 because every sample is stored as a float.
  info_.bitsPerSample = 32;
  info_.channels = channels;
  info_.totalFrames = frames;
  info_.sampleRate = sampleRate;
  // A rate of zero or less gives length 0 instead of a division by zero. For example, 88200 frames
  // at 44100 give 2 seconds.
  info_.length = sampleRate > 0.0 ? frames / sampleRate : 0.0;
  return true;
}

// Decoding goes into locals first, so a failed decode leaves the previous samples, info and count
// untouched.
bool KAMOThrumSampleBuffer::Load(const char* path) {
  THRUM::SoundInfo info;
  THRUM::SampleBlock samples;
  if (!THRUM::Sound::decode(path, info, samples)) return false;
  samples_ = std::move(samples);
  info_ = info;
  // count_ is derived from the decoded info. For example, 2 channels of 1000 frames give 2000
  // samples, which getData, setData and setRawData use as their bound.
  count_ = info.channels * info.totalFrames;
  return true;
}

void KAMOThrumSampleBuffer::RegisterInstanceMethods(KAMOLuaState& state) {
  // Base methods are registered first, then this class's six functions go into the same table (a
  // null library name registers into the table on the stack top).
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"load", &_load},       {"getInfo", &_getInfo},       {"getData", &_getData},
      {"setData", &_setData}, {"setRawData", &_setRawData}, {"prepareBuffer", &_prepareBuffer},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// load(path): decodes the whole file; on failure the buffer stays as it was
int KAMOThrumSampleBuffer::_load(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSampleBuffer, "US")
  const char* path = state.GetPath(2, "");
  // A failed Load prints the error and keeps the old contents; nothing is returned to the script
  // either way.
  if (path && !self->Load(path)) std::printf("error creating sample buffer\n");
  return 0;
}

// getInfo() -> bits per sample, channels, total frames, sample rate, length
int KAMOThrumSampleBuffer::_getInfo(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSampleBuffer, "U")
  const THRUM::SoundInfo& info = self->GetInfo();
  state.PushU32(info.bitsPerSample);
  state.PushU32(info.channels);
  state.PushU32(info.totalFrames);
  state.PushDouble(info.sampleRate);
  state.PushDouble(info.length);
  return 5;
}

// getData() -> a table of every sample in order, from index 1
int KAMOThrumSampleBuffer::_getData(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSampleBuffer, "U")
  const uint32_t count = self->GetSampleCount();
  // The table is presized with count array slots, and samples land at 1-based indices 1 to count.
  lua_createtable(state, static_cast<int>(count), 0);
  const float* samples = self->samples_.get();
  for (uint32_t i = 0; i < count; ++i) {
    state.PushFloat(samples[i]);
    lua_rawseti(state, -2, static_cast<int>(i + 1));
  }
  return 1;
}

// setData(values, start = 1): stores the table's values in traversal order
// from sample start (1-based); a start below 1 counts as 1
int KAMOThrumSampleBuffer::_setData(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSampleBuffer, "UTN")
  const uint32_t count = self->GetSampleCount();
  // The 1-based start becomes a 0-based index. For example, start 0 or -5 becomes index 0, and
  // start 3 becomes index 2.
  int64_t index = std::max<int64_t>(state.GetInt64(3, 1), 1) - 1;
  float* samples = self->samples_.get();
  int table = state.BeginTableWalk(2);
  // Values are taken in the walk's traversal order, not by key; each value goes to the next
  // sample.
  while (state.StepTableWalk(table)) {
    // When the buffer is full, three stack values are popped before breaking, since the walk does
    // not run to its own end.
    if (index >= count) {
      state.PopValues(3);
      break;
    }
    // A non-number value stores 0.0 rather than being skipped, so it still advances the index.
    samples[index++] = lua_type(state, -1) == LUA_TNUMBER ? static_cast<float>(lua_tonumber(state, -1)) : 0.0f;
  }
  return 0;
}

// setRawData(bytes, length = 0, start = 1): little-endian signed 16-bit
// samples, at most length bytes of the string, stored from sample start
int KAMOThrumSampleBuffer::_setRawData(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSampleBuffer, "USNN")
  size_t size = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(lua_tolstring(state, 2, &size));
  // length is clamped to [0, size]. For example, a 10-byte string with length 20 gives 10, and an
  // odd length drops its last byte because only length / 2 samples are read.
  const int64_t length = std::min<int64_t>(std::max<int64_t>(state.GetInt64(3, 0), 0), static_cast<int64_t>(size));
  const int64_t count = self->GetSampleCount();
  int64_t index = std::max<int64_t>(state.GetInt64(4, 1), 1) - 1;
  float* samples = self->samples_.get();
  for (int64_t i = 0; i < length / 2 && index < count; ++i, ++index) {
    // The low byte comes first. Bytes 0x00 0x80 give -32768, which scales to about -1.0000305,
    // while 0xFF 0x7F give 32767, exactly 1.0.
    const auto raw = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    samples[index] = static_cast<float>(raw / 32767.0);
  }
  return 0;
}

// prepareBuffer(channels = 1, frames = 0, sampleRate = 44100): fresh silent samples
int KAMOThrumSampleBuffer::_prepareBuffer(lua_State* L) {
  KAMO_LUA_SETUP(KAMOThrumSampleBuffer, "UNNN")
  const uint32_t channels = state.GetU32(2, 1);
  const uint32_t frames = state.GetU32(3, 0);
  if (!self->Prepare(channels, frames, state.GetDouble(4, 44100.0))) {
    std::fprintf(stderr, "prepareBuffer: %u channels of %u frames is more than a sample buffer holds\n", channels,
                 frames);
  }
  return 0;
}
