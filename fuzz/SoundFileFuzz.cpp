// Fuzzes the source of the other sound formats (libsndfile: WAV, AIFF, FLAC
// and the rest) through the virtual file layer, in memory and streamed (see
// SoundSourceFuzz.h).
#include "SoundSourceFuzz.h"
#include "audio/ThrumFileSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static sound_fuzz::Scratch scratch(".wav");
  sound_fuzz::run<THRUM::FileAudioSource>(scratch.write(data, size));
  return 0;
}
