/*
 * Holds a colour as four floats and packs or unpacks it through RKColorConv, which sets the
 * truncating, wrapping rules; Add and Modulate work per channel without clamping.
 */
#include "util/RKColorVec.h"

#include "util/RKColorConv.h"

void RKColorVec::Set(float r_, float g_, float b_, float a_) {
  r = r_;
  g = g_;
  b = b_;
  a = a_;
}

void RKColorVec::SetRGBA(uint32_t rgba) {
  float c[4];
  RKColorConv::UnpackRGBAf(c, rgba);
  Set(c[0], c[1], c[2], c[3]);
}

uint32_t RKColorVec::PackRGBA() const { return RKColorConv::PackRGBAf(r, g, b, a); }

void RKColorVec::Add(const RKColorVec& o) { Set(r + o.r, g + o.g, b + o.b, a + o.a); }

void RKColorVec::Modulate(const RKColorVec& o) { Set(r * o.r, g * o.g, b * o.b, a * o.a); }
