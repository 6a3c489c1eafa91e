#pragma once

#include <cstdint>

// The eleven easing curves shared by ease drivers, animation curves and
// particle scripts. Note the naming: EASE_IN starts fast, EASE_OUT slowly.
namespace RKEase {

enum Mode : uint32_t {
  EASE_IN = 0,
  EASE_OUT = 1,
  FLAT = 2,
  LINEAR = 3,
  SHARP_EASE_IN = 4,
  SHARP_EASE_OUT = 5,
  SHARP_SMOOTH = 6,
  SMOOTH = 7,
  SOFT_EASE_IN = 8,
  SOFT_EASE_OUT = 9,
  SOFT_SMOOTH = 10,
};

// Unclamped: t outside 0..1 extrapolates; modes above 10 give 0.
float Curve(uint32_t mode, float t);
float Interpolate(uint32_t mode, float a, float b, float t);
// Blends the curve with the straight line: w = 1 is the curve, 0 is LINEAR.
float CurveWeighted(uint32_t mode, float t, float w);
float InterpolateWeighted(uint32_t mode, float a, float b, float t, float w);

}  // namespace RKEase
