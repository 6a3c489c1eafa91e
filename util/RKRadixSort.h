#pragma once

#include <cstdint>
#include <cstring>

// A stable least-significant-byte-first radix sort of records on their u32
// field mKey, ascending. It sorts from main into swap and back as needed and
// returns the array that holds the sorted records: main when no pass ran
// (the keys were in order, or every key shares every byte), swap or main
// otherwise. Both arrays hold at least count records. Byte positions where
// every key holds the same value are skipped. The counters are 32 bits wide,
// so any count fits.
template <typename T>
T* RadixSort32(T* main, T* swap, uint32_t count) {
  if (count == 0) return main;

  uint32_t histograms[4][256];
  std::memset(histograms, 0, sizeof histograms);
  bool ordered = true;
  uint32_t previous = main[0].mKey;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t key = main[i].mKey;
    if (key < previous) ordered = false;
    previous = key;
    ++histograms[0][key & 0xFFu];
    ++histograms[1][(key >> 8) & 0xFFu];
    ++histograms[2][(key >> 16) & 0xFFu];
    ++histograms[3][key >> 24];
  }
  if (ordered) return main;

  T* from = main;
  T* to = swap;
  const uint32_t firstKey = main[0].mKey;
  for (uint32_t byte = 0; byte < 4; ++byte) {
    const uint32_t shift = byte * 8;
    uint32_t* histogram = histograms[byte];
    // Every key shares this byte: the pass would not move anything.
    if (histogram[(firstKey >> shift) & 0xFFu] == count) continue;
    uint32_t sum = 0;
    for (uint32_t value = 0; value < 256; ++value) {
      uint32_t n = histogram[value];
      histogram[value] = sum;
      sum += n;
    }
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t slot = histogram[(from[i].mKey >> shift) & 0xFFu]++;
      to[slot] = from[i];
    }
    T* written = to;
    to = from;
    from = written;
  }
  return from;
}
