#pragma once

// A rotation quaternion, stored w (the scalar part) first, then q1, q2, q3.
class RKQuaternion {
 public:
  float w, q1, q2, q3;

  void Set(float w_, float q1_, float q2_, float q3_);
  void Identity();
  void Scale(float s);
  void Sub(const RKQuaternion& q);
  // this = a then b: the Hamilton product b * a, the rotation a followed by b.
  void Compose(const RKQuaternion& a, const RKQuaternion& b);
  // this = the rotation that takes from to to: to * from^-1 (from's inverse is
  // its conjugate over its squared length; a zero from gives to).
  void Difference(const RKQuaternion& to, const RKQuaternion& from);
  // Angles in degrees.
  void SetEuler(float ax, float ay, float az);
  // The inverse of SetEuler for ay within +-90 degrees.
  void GetEuler(float& ax, float& ay, float& az) const;
  // Spherical interpolation; pairs with a negative dot product take the
  // longer arc (no sign flip).
  void Slerp(const RKQuaternion& q0, const RKQuaternion& q1, float t);
};
