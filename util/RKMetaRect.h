#pragma once

#include "util/RKMetaVec.h"

// An axis-aligned rectangle, stored xMin, xMax, yMin, yMax (scripts pass
// xMin, yMin, xMax, yMax and are mapped onto these fields).
template <typename T>
class RKMetaRect {
 public:
  T xMin, xMax, yMin, yMax;

  // Takes the script order.
  void Init(T x0, T y0, T x1, T y1) {
    xMin = x0;
    yMin = y0;
    xMax = x1;
    yMax = y1;
  }

  void Normalize() {
    if (xMax < xMin) Swap(xMin, xMax);
    if (yMax < yMin) Swap(yMin, yMax);
  }

  void GrowRect(const RKMetaRect& r) {
    if (r.xMin < xMin) xMin = r.xMin;
    if (r.xMax > xMax) xMax = r.xMax;
    if (r.yMin < yMin) yMin = r.yMin;
    if (r.yMax > yMax) yMax = r.yMax;
  }

  void Grow(const RKMetaVec2D<T>& p) {
    if (p.x < xMin) {
      xMin = p.x;
    } else if (p.x > xMax) {
      xMax = p.x;
    }
    if (p.y < yMin) {
      yMin = p.y;
    } else if (p.y > yMax) {
      yMax = p.y;
    }
  }

  // Clamps r's coordinates into this rectangle, lower bound first.
  void Clip(RKMetaRect& r) const {
    r.xMin = ClampTo(r.xMin, xMin, xMax);
    r.xMax = ClampTo(r.xMax, xMin, xMax);
    r.yMin = ClampTo(r.yMin, yMin, yMax);
    r.yMax = ClampTo(r.yMax, yMin, yMax);
  }

  T Width() const { return xMax - xMin; }
  T Height() const { return yMax - yMin; }

 private:
  static void Swap(T& a, T& b) {
    T t = a;
    a = b;
    b = t;
  }
  static T ClampTo(T v, T lo, T hi) {
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return v;
  }
};
