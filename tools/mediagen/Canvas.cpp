/*
 * Pixel storage and drawing for an RGBA picture, plus colour helpers. Every write goes through Set
 * and every read through At, which bounds-check each coordinate, so FillRect, Border, Paste,
 * Resized and Cropped clip without checks of their own. Out-of-range writes are dropped, and
 * out-of-range reads come back as transparent black. FromHsv, Scaled, ColorOfId and IsDark turn a
 * hash into a colour and pick a readable contrast.
 */
#include "tools/mediagen/Canvas.h"

#include <algorithm>
#include <cmath>

namespace mediagen {

Rgba Canvas::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  // Casting to size_t before multiplying keeps the offset (y * width + x) * 4 from overflowing int
  // on large pictures.
  const uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Canvas::Set(int x, int y, Rgba color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
  p[0] = color.r, p[1] = color.g, p[2] = color.b, p[3] = color.a;
}

void Canvas::Blend(int x, int y, Rgba color, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Returning at zero alpha also keeps oa above zero, so the division in mix never meets a clear
  // source over a clear destination.
  float sa = color.a / 255.0f * std::clamp(coverage, 0.0f, 1.0f);
  if (sa <= 0.0f) return;
  uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
  float da = p[3] / 255.0f;
  // Source-over output alpha, for example sa 0.5 over da 1 gives oa 1, and each channel becomes s
  // * 0.5 + d * 0.5.
  float oa = sa + da * (1.0f - sa);
  auto mix = [&](uint8_t s, uint8_t d) {
    // Channels are weighted by their own alphas and then divided by oa, which turns the
    // premultiplied sum back into straight alpha.
    return static_cast<uint8_t>(std::lround((s * sa + d * da * (1.0f - sa)) / oa));
  };
  p[0] = mix(color.r, p[0]);
  p[1] = mix(color.g, p[1]);
  p[2] = mix(color.b, p[2]);
  p[3] = static_cast<uint8_t>(std::lround(oa * 255.0f));
}

void Canvas::Fill(Rgba color) { FillRect(0, 0, width_, height_, color); }

void Canvas::FillRect(int x0, int y0, int x1, int y1, Rgba color) {
  // The end coordinates are exclusive, and an inverted or fully clipped rectangle draws nothing.
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, width_), y1 = std::min(y1, height_);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) Set(x, y, color);
  }
}

void Canvas::Border(int thickness, Rgba color) {
  // The four strips overlap at the corners, and a thickness of zero draws nothing.
  FillRect(0, 0, width_, thickness, color);
  FillRect(0, height_ - thickness, width_, height_, color);
  FillRect(0, 0, thickness, height_, color);
  FillRect(width_ - thickness, 0, width_, height_, color);
}

void Canvas::Paste(const Canvas& source, int left, int top) {
  for (int y = 0; y < source.height(); ++y) {
    for (int x = 0; x < source.width(); ++x) Set(left + x, top + y, source.At(x, y));
  }
}

Canvas Canvas::Resized(int width, int height) const {
  Canvas out(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The source index is x * width_ / width rounded down, so a 100-wide canvas shrunk to 40
      // reads column 97 for x 39. The int64_t product avoids overflow.
      out.Set(x, y, At(int(int64_t(x) * width_ / width), int(int64_t(y) * height_ / height)));
    }
  }
  return out;
}

Canvas Canvas::Cropped(int left, int top, int width, int height) const {
  Canvas out(width, height);
  for (int y = 0; y < height; ++y) {
    // Parts of the requested region that lie outside this canvas come out transparent.
    for (int x = 0; x < width; ++x) out.Set(x, y, At(left + x, top + y));
  }
  return out;
}

Rgba FromHsv(float hue, float saturation, float value, uint8_t alpha) {
  // The hue wraps into [0, 1), so 1.25 becomes 0.25 and -0.25 becomes 0.75.
  hue = hue - std::floor(hue);
  float h = hue * 6.0f;
  // The % 6 folds a product that rounds up to 6.0 back into sector 0.
  int sector = static_cast<int>(h) % 6;
  float f = h - std::floor(h);
  float p = value * (1 - saturation), q = value * (1 - saturation * f), t = value * (1 - saturation * (1 - f));
  float r = 0, g = 0, b = 0;
  switch (sector) {
    case 0:
      r = value, g = t, b = p;
      break;
    case 1:
      r = q, g = value, b = p;
      break;
    case 2:
      r = p, g = value, b = t;
      break;
    case 3:
      r = p, g = q, b = value;
      break;
    case 4:
      r = t, g = p, b = value;
      break;
    default:
      r = value, g = p, b = q;
      break;
  }
  auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {byte(r), byte(g), byte(b), alpha};
}

Rgba Scaled(Rgba color, float factor) {
  auto channel = [factor](uint8_t c) {
    // Above 1 the channel moves towards 255 by (factor - 1) of the gap, so 100 at 1.5 gives 178.
    // Below 1 it scales towards 0.
    float v = factor >= 1.0f ? c + (255 - c) * (factor - 1.0f) : c * factor;
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
  };
  return {channel(color.r), channel(color.g), channel(color.b), color.a};
}

Rgba ColorOfId(uint64_t hash) {
  // The hue comes from bits 0-15, saturation from 0.40-0.75 by bits 16-23, and value from
  // 0.60-0.90 by bits 24-31.
  float hue = (hash & 0xffff) / 65536.0f;
  float saturation = 0.40f + ((hash >> 16) & 0xff) / 255.0f * 0.35f;
  float value = 0.60f + ((hash >> 24) & 0xff) / 255.0f * 0.30f;
  return FromHsv(hue, saturation, value);
}

// Rec. 601 luma is scaled by 1000 against 128 * 1000, so mid-grey (128, 128, 128) sums to exactly
// 128000 and is not dark.
bool IsDark(Rgba color) { return color.r * 299 + color.g * 587 + color.b * 114 < 128000; }

}  // namespace mediagen
