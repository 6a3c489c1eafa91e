#include "util/RKFloat.h"

#include <cmath>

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
