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

  // Width over height, both taken unsigned; 0 for a rectangle without height.
  T GetAspect() const {
    T h = Abs(Height());
    return h == 0 ? T(0) : Abs(Width()) / h;
  }

  // Keeps r inside this rectangle, per axis: an r at least as long as this
  // one along an axis is centred on it, a shorter one is shifted just far
  // enough to lie inside.
  void Constrain(RKMetaRect& r) const {
    ConstrainAxis(xMin, xMax, r.xMin, r.xMax);
    ConstrainAxis(yMin, yMax, r.yMin, r.yMax);
  }

  // Makes r fit inside this rectangle keeping r's aspect: an r that fits is
  // only shifted inside; a larger one takes this rectangle's full extent
  // along the axis where it sticks out most, and is shifted inside along the
  // other. An empty rectangle leaves r empty at the origin.
  void FitInside(RKMetaRect& r) const {
    T w = Abs(Width());
    T h = Abs(Height());
    if (w == 0 || h == 0) {
      r.xMin = r.xMax = r.yMin = r.yMax = T(0);
      return;
    }
    if (Abs(r.Width()) <= w && Abs(r.Height()) <= h) {
      Constrain(r);
      return;
    }
    T a = r.GetAspect();
    if (w / h <= a) {
      T centre = (r.yMin + r.yMax) * T(0.5);
      T extent = w / a;
      r.xMin = xMin;
      r.xMax = xMax;
      r.yMin = centre - extent * T(0.5);
      r.yMax = centre + extent * T(0.5);
      ShiftInside(yMin, yMax, r.yMin, r.yMax, extent);
    } else {
      T centre = (r.xMin + r.xMax) * T(0.5);
      T extent = a * h;
      r.yMin = yMin;
      r.yMax = yMax;
      r.xMin = centre - extent * T(0.5);
      r.xMax = centre + extent * T(0.5);
      ShiftInside(xMin, xMax, r.xMin, r.xMax, extent);
    }
  }

  // Replaces r by the smallest rectangle of r's aspect that holds this one,
  // centred on it.
  void FitOutside(RKMetaRect& r) const {
    T a = r.GetAspect();
    T w = Abs(Width());
    T h = Abs(Height());
    if (w == 0 && h == 0) {
      r.xMin = r.xMax = r.yMin = r.yMax = T(0);
      return;
    }
    T width = w;
    T height = h;
    if (w == 0 || (h != 0 && w / h <= a)) {
      width = a * h;
    } else {
      height = w / a;
    }
    T cx = xMin + Width() * T(0.5);
    T cy = yMin + Height() * T(0.5);
    r.xMin = cx - width * T(0.5);
    r.xMax = cx + width * T(0.5);
    r.yMin = cy - height * T(0.5);
    r.yMax = cy + height * T(0.5);
  }

 private:
  static T Abs(T v) { return v < 0 ? -v : v; }
  static void ConstrainAxis(T min, T max, T& rMin, T& rMax) {
    T extent = Abs(max - min);
    T rExtent = Abs(rMax - rMin);
    if (extent <= rExtent) {
      T centre = min + extent * T(0.5);
      rMin = centre - rExtent * T(0.5);
      rMax = centre + rExtent * T(0.5);
    } else {
      ShiftInside(min, max, rMin, rMax, rExtent);
    }
  }
  // Shifts [rMin, rMax] of the given extent to start at min or end at max
  // when it sticks out on that side.
  static void ShiftInside(T min, T max, T& rMin, T& rMax, T extent) {
    if (min > rMin) {
      rMin = min;
      rMax = min + extent;
    } else if (max < rMax) {
      rMin = max - extent;
      rMax = max;
    }
  }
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
