// Fuzzes the Ogg Vorbis source through the virtual file layer, in memory and
// streamed (see SoundSourceFuzz.h).
#include "SoundSourceFuzz.h"
#include "audio/ThrumOggSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static sound_fuzz::Scratch scratch(".ogg");
  sound_fuzz::run<THRUM::OggAudioSource>(scratch.write(data, size));
  return 0;
}
