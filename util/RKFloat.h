#pragma once

#include <cstdint>

// Trigonometry on 32-bit floats, with the engine's own (narrow) range handling.
float rk_sin(float x);
float rk_cos(float x);
float rk_sqrt(float x);
float rk_cot(float x);

namespace RKFloat {

// min when min > value, otherwise max when max < value, otherwise value.
float Clamp(float value, float min, float max);
// Truncates toward zero through a signed 64-bit integer and keeps the low 32
// bits (so -1 becomes 0xFFFFFFFF). NaN and values beyond 64 bits give 0.
uint32_t TruncateToUInt(float value);

}  // namespace RKFloat
