#include "util/RKFloat.h"

#include <cmath>
#include <cstdint>

float rk_sin(float x) {
  if (static_cast<double>(x) < 3.141592653589793) return static_cast<float>(std::sin(static_cast<double>(x)));
  // Past pi, fold once by pi as a float; no further range reduction.
  float folded = x - 3.1415927410125732f;
  return static_cast<float>(-std::sin(static_cast<double>(folded)));
}

float rk_cos(float x) {
  float shifted = x + 1.5707963705062866f;
  return rk_sin(shifted);
}

float rk_sqrt(float x) { return static_cast<float>(std::sqrt(static_cast<double>(x))); }

float rk_cot(float x) {
  float t = static_cast<float>(std::tan(static_cast<double>(x)));
  return 1.0f / t;
}

namespace RKFloat {

float Clamp(float value, float min, float max) {
  if (min > value) return min;
  if (max < value) return max;
  return value;
}

uint32_t TruncateToUInt(float value) {
  // 2^63 is exact as a float; anything at or past it (and NaN) has no
  // 64-bit value, where the processor's conversion would give 0x8000...0.
  const float limit = 9223372036854775808.0f;
  if (!(value > -limit && value < limit)) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(value));
}

}  // namespace RKFloat

namespace {
uint32_t gRandState = 1;
}  // namespace

void RKFloat::SeedRand(uint32_t seed) { gRandState = seed; }

uint32_t RKFloat::RandInt() {
  gRandState = gRandState * 1103515245u + 12345u;
  return (gRandState >> 16) & kRandMax;
}

float RKFloat::Rand(float min, float max) {
  if (min == max) return min;
  float r = static_cast<float>(RandInt()) / static_cast<float>(kRandMax);
  return min + (max - min) * r;
}

float RKFloat::RandUnit(float x) { return x * (static_cast<float>(RandInt()) / static_cast<float>(kRandMax)); }
