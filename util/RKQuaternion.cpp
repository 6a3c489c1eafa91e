/*
 * Implements quaternion rotation arithmetic: setting and scaling components, composing and
 * differencing rotations, converting to and from Euler angles in degrees, and spherical
 * interpolation. The anonymous helpers do the trigonometry in double precision and snap tiny atan2
 * inputs to zero before the angles are reported.
 */
#include "util/RKQuaternion.h"

#include <cmath>

#include "util/RKFloat.h"

using RKFloat::kDegToRad;
using RKFloat::kRadToDeg;

namespace {

// Values within 1e-5 of zero become exact zero, so atan2(-1e-7, -1) reports 180 degrees like
// atan2(0, -1) rather than -180.
float snapNearZero(float v) { return (v > -0.00001f && v < 0.00001f) ? 0.0f : v; }

float atan2Degrees(float y, float x) {
  return static_cast<float>(std::atan2(static_cast<double>(snapNearZero(y)), static_cast<double>(snapNearZero(x))) *
                            kRadToDeg);
}

float sinOf(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }

}  // namespace

void RKQuaternion::Set(float w_, float q1_, float q2_, float q3_) {
  w = w_;
  q1 = q1_;
  q2 = q2_;
  q3 = q3_;
}

void RKQuaternion::Identity() { Set(1.0f, 0.0f, 0.0f, 0.0f); }

void RKQuaternion::Scale(float s) { Set(w * s, q1 * s, q2 * s, q3 * s); }

void RKQuaternion::Sub(const RKQuaternion& q) { Set(w - q.w, q1 - q.q1, q2 - q.q2, q3 - q.q3); }

void RKQuaternion::Compose(const RKQuaternion& a, const RKQuaternion& b) {
  Set(b.w * a.w - b.q1 * a.q1 - b.q2 * a.q2 - b.q3 * a.q3, b.w * a.q1 + b.q1 * a.w + b.q2 * a.q3 - b.q3 * a.q2,
      b.w * a.q2 - b.q1 * a.q3 + b.q2 * a.w + b.q3 * a.q1, b.w * a.q3 + b.q1 * a.q2 - b.q2 * a.q1 + b.q3 * a.w);
}

void RKQuaternion::Difference(const RKQuaternion& to, const RKQuaternion& from) {
  float lengthSquared = from.w * from.w + from.q1 * from.q1 + from.q2 * from.q2 + from.q3 * from.q3;
  if (lengthSquared == 0.0f) {
    *this = to;
    return;
  }
  // The inverse is the conjugate divided by the squared length, so rotations that are not unit
  // length are inverted too.
  RKQuaternion inverse{from.w / lengthSquared, -from.q1 / lengthSquared, -from.q2 / lengthSquared,
                       -from.q3 / lengthSquared};
  Compose(inverse, to);
}

void RKQuaternion::SetEuler(float ax, float ay, float az) {
  // Quaternions use half the rotation angle; for az=180, hz is 90 degrees, giving w=0, q1=1,
  // q2=q3=0.
  float hx = ax * kDegToRad * 0.5f;
  float hy = ay * kDegToRad * 0.5f;
  float hz = az * kDegToRad * 0.5f;
  float cx = rk_cos(hx), sx = rk_sin(hx);
  float cy = rk_cos(hy), sy = rk_sin(hy);
  float cz = rk_cos(hz), sz = rk_sin(hz);
  w = cz * cy * cx - sz * sy * sx;
  q1 = cz * sy * sx + sz * cy * cx;
  q2 = sz * sy * cx + cz * cy * sx;
  q3 = cz * sy * cx - sz * cy * sx;
}

void RKQuaternion::GetEuler(float& ax, float& ay, float& az) const {
  // Rounding can push this just past one, where asin has no value; for (0,1,0,0) it is 0, which
  // gives ax=0, ay=0, az=180.
  float s = RKFloat::Clamp(2.0f * (q3 * w + q2 * q1), -1.0f, 1.0f);
  ay = static_cast<float>(std::asin(static_cast<double>(s)) * kRadToDeg);
  ax = atan2Degrees(2.0f * (w * q2 - q3 * q1), 1.0f - 2.0f * (q3 * q3 + q2 * q2));
  az = atan2Degrees(2.0f * (w * q1 - q3 * q2), 1.0f - 2.0f * (q1 * q1 + q3 * q3));
}

void RKQuaternion::Slerp(const RKQuaternion& a, const RKQuaternion& b, float t) {
  float cosTheta = a.w * b.w + a.q1 * b.q1 + a.q2 * b.q2 + a.q3 * b.q3;
  // Rounding can push the dot of unit quaternions just past +-1, where acos
  // has no value.
  cosTheta = RKFloat::Clamp(cosTheta, -1.0f, 1.0f);
  float theta = static_cast<float>(std::acos(static_cast<double>(cosTheta)));
  // Nearly equal inputs would divide by a sine near zero, so a is copied instead.
  if (theta > -0.001f && theta < 0.001f) {
    Set(a.w, a.q1, a.q2, a.q3);
    return;
  }
  // At t=0 the weights are sin(theta) and 0, which returns a; at t=1 they give b.
  float wa = sinOf(theta * (1.0f - t));
  float wb = sinOf(theta * t);
  float inv = 1.0f / sinOf(theta);
  Set((a.w * wa + b.w * wb) * inv, (a.q1 * wa + b.q1 * wb) * inv, (a.q2 * wa + b.q2 * wb) * inv,
      (a.q3 * wa + b.q3 * wb) * inv);
}
