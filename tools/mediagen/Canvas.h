#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mediagen {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

// An RGBA picture with straight (not premultiplied) alpha, rows top down:
// the layout PNG stores. Drawing clips to the picture.
class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height * 4, 0) {}

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }

  Rgba At(int x, int y) const;
  void Set(int x, int y, Rgba color);
  // Source-over with straight alpha; coverage scales the colour's alpha.
  void Blend(int x, int y, Rgba color, float coverage = 1.0f);
  void Fill(Rgba color);
  void FillRect(int x0, int y0, int x1, int y1, Rgba color);
  // A frame of the given thickness just inside the edge.
  void Border(int thickness, Rgba color);
  void Paste(const Canvas& source, int left, int top);
  // Nearest-neighbour copy at another size.
  Canvas Resized(int width, int height) const;
  Canvas Cropped(int left, int top, int width, int height) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};

// Colour helpers shared by the painters.
Rgba FromHsv(float hue, float saturation, float value, uint8_t alpha = 255);
Rgba Scaled(Rgba color, float factor);  // lighter above 1, darker below
Rgba ColorOfId(uint64_t hash);
bool IsDark(Rgba color);

}  // namespace mediagen
