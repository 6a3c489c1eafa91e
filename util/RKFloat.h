#pragma once

#include <cstdint>

// Trigonometry on 32-bit floats, with the engine's own (narrow) range handling.
float rk_sin(float x);
float rk_cos(float x);
float rk_sqrt(float x);
float rk_cot(float x);

namespace RKFloat {

// Degrees and radians, as 32-bit and 64-bit factors.
constexpr float kDegToRad = 0.017453292519943295f;
constexpr double kRadToDeg = 57.29577951308232;

// min when min > value, otherwise max when max < value, otherwise value.
float Clamp(float value, float min, float max);
// Truncates toward zero through a signed 64-bit integer and keeps the low 32
// bits (so -1 becomes 0xFFFFFFFF). NaN and values beyond 64 bits give 0.
uint32_t TruncateToUInt(float value);

// The engine's own pseudo-random draws for effects: integers 0 to 32767 from
// one process-wide generator (a 32-bit linear congruential one), so runs can
// be repeated by seeding it.
constexpr uint32_t kRandMax = 32767;
void SeedRand(uint32_t seed);
uint32_t RandInt();
// min when min equals max (nothing drawn); otherwise min + (max - min) x r / 32767
// for one draw r. Both ends can occur; min > max works the same way.
float Rand(float min, float max);
// x x r / 32767 for one draw r.
float RandUnit(float x);

}  // namespace RKFloat
