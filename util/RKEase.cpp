/*
 * Builds every easing curve from one repeated-multiplication power function. easeIn mirrors a
 * power about t = 1, smooth joins two power halves at t = 0.5, and the weighted forms blend a
 * curve with the straight line t.
 */
#include "util/RKEase.h"

namespace {

// Multiplies x by itself n - 1 times, so an n below 2 returns x unchanged.
float power(float x, int n) {
  float result = x;
  for (int i = 1; i < n; ++i) result = result * x;
  return result;
}

float easeIn(float t, int n) {
  // For even n this is 1 - (t - 1)^n. At t = 0.5 and n = 4, u = -0.5, which gives 1 - 0.0625 =
  // 0.9375.
  float u = t - 1.0f;
  return 1.0f - power(u, n);
}

float smooth(float t, int n) {
  if (t < 0.5f) {
    float b = 2.0f * t;
    return power(b, n) * 0.5f;
  }
  float a = 2.0f * t - 2.0f;
  return (2.0f - power(a, n)) * 0.5f;
}

}  // namespace

namespace RKEase {

float Curve(uint32_t mode, float t) {
  switch (mode) {
    case EASE_IN:
      return easeIn(t, 4);
    case EASE_OUT:
      return power(t, 4);
    case FLAT:
      return t < 1.0f ? 0.0f : 1.0f;
    case LINEAR:
      return t;
    case SHARP_EASE_IN:
      return easeIn(t, 8);
    case SHARP_EASE_OUT:
      return power(t, 6);
    case SHARP_SMOOTH:
      return smooth(t, 6);
    case SMOOTH:
      return smooth(t, 4);
    case SOFT_EASE_IN:
      return easeIn(t, 2);
    case SOFT_EASE_OUT:
      return power(t, 2);
    case SOFT_SMOOTH:
      return smooth(t, 2);
    default:
      return 0.0f;
  }
}

float Interpolate(uint32_t mode, float a, float b, float t) {
  if (mode == FLAT) return t < 1.0f ? a : b;
  return a + (b - a) * Curve(mode, t);
}

float CurveWeighted(uint32_t mode, float t, float w) { return t + (Curve(mode, t) - t) * w; }

float InterpolateWeighted(uint32_t mode, float a, float b, float t, float w) {
  return a + (b - a) * CurveWeighted(mode, t, w);
}

}  // namespace RKEase
