#pragma once

#include <cstdint>

namespace THRUM {

// The layouts the library plays. A file claiming more channels or a stranger
// rate is refused, so a corrupt header cannot ask for huge buffers.
constexpr int64_t kMaxChannels = 32;
constexpr int64_t kMaxSampleRate = 768000;

inline bool isPlayableFormat(int64_t channels, int64_t rate) {
  return channels >= 1 && channels <= kMaxChannels && rate >= 1 && rate <= kMaxSampleRate;
}

}  // namespace THRUM
