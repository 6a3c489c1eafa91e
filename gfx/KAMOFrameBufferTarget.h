#pragma once

#include <cstdint>

#include "util/RKMetaRect.h"

// What the graphics device renders into: the window (GL frame buffer 0) or an
// off-screen buffer. Window rectangles have y growing down from the top;
// GL's device rectangles grow up from the bottom.
class KAMOFrameBufferTarget {
 public:
  virtual ~KAMOFrameBufferTarget() = default;

  virtual uint32_t GetGLFrameBuffer() const { return 0; }
  uint32_t GetBufferWidth() const { return width_; }
  uint32_t GetBufferHeight() const { return height_; }
  void SetBufferSize(uint32_t width, uint32_t height) {
    width_ = width;
    height_ = height;
  }
  // The whole buffer as a window rectangle.
  RKMetaRect<float> GetBufferRect() const {
    RKMetaRect<float> rect;
    rect.Init(0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_));
    return rect;
  }
  RKMetaRect<float> WndRectToDevice(const RKMetaRect<float>& rect) const {
    RKMetaRect<float> device = rect;
    float height = static_cast<float>(height_);
    device.yMin = height - rect.yMax;
    device.yMax = height - rect.yMin;
    return device;
  }

 private:
  uint32_t width_ = 0;
  uint32_t height_ = 0;
};
