#pragma once

// Plain 2-D, 3-D and 4-D vectors. Default construction leaves the components
// unset; callers initialise explicitly.

template <typename T>
class RKMetaVec2D {
 public:
  T x, y;

  void Init(T x_, T y_) {
    x = x_;
    y = y_;
  }
  void Add(const RKMetaVec2D& v) {
    x = x + v.x;
    y = y + v.y;
  }
  void Sub(const RKMetaVec2D& v) {
    x = x - v.x;
    y = y - v.y;
  }
  void Scale(T s) {
    x = x * s;
    y = y * s;
  }
  T Dot(const RKMetaVec2D& v) const { return x * v.x + y * v.y; }
  // The z component of the 3-D cross product.
  T Cross(const RKMetaVec2D& v) const { return x * v.y - y * v.x; }
};

template <typename T>
class RKMetaVec3D {
 public:
  T x, y, z;

  void Init(T x_, T y_, T z_) {
    x = x_;
    y = y_;
    z = z_;
  }
  void Add(const RKMetaVec3D& v) {
    x = x + v.x;
    y = y + v.y;
    z = z + v.z;
  }
  void Sub(const RKMetaVec3D& v) {
    x = x - v.x;
    y = y - v.y;
    z = z - v.z;
  }
  void Scale(T s) {
    x = x * s;
    y = y * s;
    z = z * s;
  }
  T Dot(const RKMetaVec3D& v) const { return x * v.x + y * v.y + z * v.z; }
  // this = a x b; safe when this is a or b.
  void Cross(const RKMetaVec3D& a, const RKMetaVec3D& b) {
    T cx = a.y * b.z - a.z * b.y;
    T cy = a.z * b.x - a.x * b.z;
    T cz = a.x * b.y - a.y * b.x;
    Init(cx, cy, cz);
  }
};

template <typename T>
class RKMetaVec4D {
 public:
  T x, y, z, w;

  void Init(T x_, T y_, T z_, T w_) {
    x = x_;
    y = y_;
    z = z_;
    w = w_;
  }
};
