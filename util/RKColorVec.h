#pragma once

#include <cstdint>

// A float colour, nominally 0..1 per channel.
class RKColorVec {
 public:
  float r, g, b, a;

  void Set(float r_, float g_, float b_, float a_);
  // Each byte of a packed RGBA / 255.
  void SetRGBA(uint32_t rgba);
  uint32_t PackRGBA() const;
  void Add(const RKColorVec& other);
  void Modulate(const RKColorVec& other);
};
