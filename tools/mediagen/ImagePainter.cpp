#include "tools/mediagen/ImagePainter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/mediagen/AnimationConfig.h"

namespace mediagen {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr Rgba kTransparent{0, 0, 0, 0};
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

float ByteUnit(uint64_t hash, int shift) { return ((hash >> shift) & 0xff) / 255.0f; }

Rgba TextColorOn(Rgba background) { return IsDark(background) ? Rgba{250, 250, 240, 255} : Rgba{20, 20, 30, 255}; }

int BorderOf(int width, int height) { return std::clamp(std::min(width, height) / 40, 1, 8); }

// Tones of the boards the game writes on, each chosen for the text it
// carries: parchment under dark text, tan under dark text with near-white
// highlights (both stay readable), near black under light text.
constexpr Rgba kParchment{236, 224, 196, 255};
constexpr Rgba kTan{170, 125, 75, 255};
constexpr Rgba kNight{22, 24, 36, 255};
constexpr Rgba kInk{40, 28, 18, 255};

Rgba PanelTone(std::string_view roleName) {
  if (roleName == "darkpanel") return kNight;
  if (roleName == "tanpanel") return kTan;
  return kParchment;
}

// Distance from a point to the segment (ax, ay)-(bx, by).
float SegmentDistance(float x, float y, float ax, float ay, float bx, float by) {
  float dx = bx - ax, dy = by - ay;
  float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / std::max(dx * dx + dy * dy, 1e-6f), 0.0f, 1.0f);
  return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

// A rectangle with rounded corners, rim inside its edge.
void RoundedBox(Canvas& canvas, int left, int top, int width, int height, float radius, float rim, Rgba fill,
                Rgba edge) {
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      float cx = std::clamp(x + 0.5f, left + radius, left + width - radius);
      float cy = std::clamp(y + 0.5f, top + radius, top + height - radius);
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      if (d <= radius) canvas.Set(x, y, d > radius - rim ? edge : fill);
    }
  }
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Even-odd point-in-polygon at a pixel centre.
bool InPolygon(const float (*points)[2], int count, float x, float y) {
  bool inside = false;
  for (int i = 0, j = count - 1; i < count; j = i++) {
    float xi = points[i][0], yi = points[i][1], xj = points[j][0], yj = points[j][1];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

}  // namespace

Blob::Blob(uint64_t hash)
    : a1_(0.05f + 0.15f * ByteUnit(hash, 0)),
      a2_(0.12f * ByteUnit(hash, 8)),
      p1_(2 * kPi * ByteUnit(hash, 16)),
      p2_(2 * kPi * ByteUnit(hash, 24)),
      k1_(2 + int((hash >> 32) % 4)),
      k2_(3 + int((hash >> 40) % 5)) {}

float Blob::Radius(float angle) const {
  return (1.0f + a1_ * std::sin(k1_ * angle + p1_) + a2_ * std::sin(k2_ * angle + p2_)) / (1.0f + a1_ + a2_);
}

float Blob::Inside(int x, int y, int width, int height, float margin) const {
  float halfW = std::max(width / 2.0f - margin, 1.0f), halfH = std::max(height / 2.0f - margin, 1.0f);
  float nx = (x + 0.5f - width / 2.0f) / halfW, ny = (y + 0.5f - height / 2.0f) / halfH;
  float distance = std::sqrt(nx * nx + ny * ny);
  return (Radius(std::atan2(ny, nx)) - distance) * std::min(halfW, halfH);
}

void ImagePainter::Label(Canvas& canvas, std::string_view text, Rgba background, int maxPixels) {
  int inset = BorderOf(canvas.width(), canvas.height()) + 2;
  labels_.DrawCentered(canvas, text, inset, inset, canvas.width() - 2 * inset, canvas.height() - 2 * inset,
                       TextColorOn(background), maxPixels);
}

void ImagePainter::CornerLabel(Canvas& canvas, std::string_view text, Rgba background, int inset) {
  if (canvas.height() < 60 || text.empty()) return;
  int pixels = std::clamp(canvas.height() / 12, 8, 11);
  Rgba ink = TextColorOn(background);
  Rgba faint{uint8_t((ink.r + background.r * 2) / 3), uint8_t((ink.g + background.g * 2) / 3),
             uint8_t((ink.b + background.b * 2) / 3), 255};
  int width = labels_.Measure(text, pixels);
  labels_.Draw(canvas, text, canvas.width() - inset - 3 - width, canvas.height() - inset - 3, pixels, faint);
}

Canvas ImagePainter::Paint(const MediaEntry& entry) {
  switch (entry.role) {
    case MediaRole::kBackground:
      return PaintBackground(entry, 0);
    case MediaRole::kCloseup:
    case MediaRole::kMinigame:
      return PaintWindow(entry);
    case MediaRole::kObject:
      return PaintObject(entry);
    case MediaRole::kHotspot:
      return PaintHotspot(entry);
    case MediaRole::kShadow:
      return PaintShadow(entry);
    case MediaRole::kOverlay:
      return PaintOverlay(entry);
    case MediaRole::kFrame:
      return PaintFrame(entry);
    case MediaRole::kMask:
      return PaintMask(entry);
    case MediaRole::kGlow:
      return PaintGlow(entry);
    case MediaRole::kParticleTexture:
      return PaintParticle(entry);
    case MediaRole::kSilhouette:
      return PaintSilhouette(entry);
    case MediaRole::kFragment:
      return PaintFragment(entry);
    case MediaRole::kCurtain: {
      Canvas canvas(entry.width, entry.height);
      canvas.Fill(kBlack);
      return canvas;
    }
    case MediaRole::kCursor:
      return PaintCursor(entry);
    case MediaRole::kButton:
      return PaintButton(entry);
    case MediaRole::kAtlas:
      return PaintAtlas(entry);
    case MediaRole::kLoader:
      return PaintLoader(entry);
    case MediaRole::kIcon:
      return PaintIcon(entry.width);
    case MediaRole::kPanel:
      return PaintPanel(entry);
    case MediaRole::kBubble:
      return PaintBubble(entry);
    case MediaRole::kCheckbox:
      return PaintCheckbox(entry.width, entry.height);
    case MediaRole::kKnob:
      return PaintKnob(entry.width, entry.height);
    case MediaRole::kMark:
      return PaintMark(entry.width, entry.height);
    case MediaRole::kOptionsPage:
      return PaintOptionsPage(entry);
    default:
      return PaintPicture(entry);
  }
}

// A sky gradient (deep at the top, light at the horizon) over the ground,
// with hills and a sun placed by the hash.
Canvas ImagePainter::PaintBackground(const MediaEntry& entry, int frame) {
  uint64_t hash = HashId(entry.id) + uint64_t(frame) * 0x9e3779b97f4a7c15ull;
  Rgba base = ColorOfId(hash);
  Rgba sky = Scaled(base, 1.5f), ground = Scaled(base, 0.45f);
  int w = entry.width, h = entry.height;
  Canvas canvas(w, h);
  float horizon = h * (0.45f + 0.2f * ByteUnit(hash, 40));
  float amplitude = h * (0.04f + 0.06f * ByteUnit(hash, 48)), wave = 2 * kPi * (1 + (hash >> 56) % 3) / std::max(w, 1);
  Rgba hill = Scaled(FromHsv(ByteUnit(hash, 8) + 0.3f, 0.5f, 0.6f), 0.8f);
  float sunX = w * (0.2f + 0.6f * ByteUnit(hash, 24)), sunY = horizon * 0.4f, sunR = std::max(4.0f, h * 0.07f);
  // The sky deepens towards the top, where the information bar's light
  // text is drawn over it.
  Rgba zenith = Scaled(base, 0.45f);
  auto mix = [](Rgba a, Rgba b, float t) {
    return Rgba{uint8_t(a.r + (b.r - a.r) * t), uint8_t(a.g + (b.g - a.g) * t), uint8_t(a.b + (b.b - a.b) * t), 255};
  };
  for (int y = 0; y < h; ++y) {
    Rgba row =
        y < horizon ? mix(zenith, sky, y / horizon) : mix(sky, ground, (y - horizon) / std::max(h - horizon, 1.0f));
    for (int x = 0; x < w; ++x) {
      float ridge = horizon + amplitude * std::sin(wave * x + 6 * ByteUnit(hash, 32));
      float dx = x - sunX, dy = y - sunY;
      if (dx * dx + dy * dy < sunR * sunR) {
        canvas.Set(x, y, Scaled(FromHsv(0.13f, 0.5f, 1.0f), 1.0f));
      } else {
        canvas.Set(x, y, y > ridge ? hill : row);
      }
    }
  }
  canvas.Border(BorderOf(w, h), Scaled(base, 0.3f));
  Label(canvas, entry.label, hill, std::max(12, h / 10));
  labels_.Draw(canvas, entry.id, BorderOf(w, h) + 4, h - BorderOf(w, h) - 6, std::clamp(h / 40, 7, 14),
               TextColorOn(ground));
  return canvas;
}

// Close-up and mini-game windows: a framed panel.
Canvas ImagePainter::PaintWindow(const MediaEntry& entry) {
  Rgba base = ColorOfId(HashId(entry.id));
  int w = entry.width, h = entry.height;
  Canvas canvas(w, h);
  for (int y = 0; y < h; ++y) {
    Rgba row = Scaled(base, 0.7f + 0.5f * y / std::max(h, 1));
    for (int x = 0; x < w; ++x) canvas.Set(x, y, row);
  }
  int frame = std::clamp(std::min(w, h) / 30, 2, 16);
  canvas.Border(frame, Scaled(base, 0.35f));
  Label(canvas, entry.label, base, std::max(12, h / 8));
  return canvas;
}

Canvas ImagePainter::PaintPicture(const MediaEntry& entry) {
  Rgba base = ColorOfId(HashId(entry.id));
  Canvas canvas(entry.width, entry.height);
  canvas.Fill(base);
  canvas.Border(BorderOf(entry.width, entry.height), Scaled(base, 0.4f));
  Label(canvas, entry.label, base, std::max(10, entry.height / 4));
  return canvas;
}

// Pixel-perfect sprites: an opaque body with a dark rim on a clear surround.
Canvas ImagePainter::PaintObject(const MediaEntry& entry) {
  Rgba base = ColorOfId(HashId(entry.id));
  Rgba rim = Scaled(base, 0.35f);
  Blob blob(HashId(entry.id));
  Canvas canvas(entry.width, entry.height);
  float rimWidth = std::max(1.5f, std::min(entry.width, entry.height) / 30.0f);
  for (int y = 0; y < entry.height; ++y) {
    for (int x = 0; x < entry.width; ++x) {
      float inside = blob.Inside(x, y, entry.width, entry.height, 1.0f);
      if (inside >= 0) canvas.Set(x, y, inside < rimWidth ? rim : base);
    }
  }
  // The label may not add alpha outside the body: it is drawn on a copy and
  // kept where the body is.
  Canvas labelled = canvas;
  labels_.DrawCentered(labelled, entry.label, 2, 2, entry.width - 4, entry.height - 4, TextColorOn(base),
                       std::max(8, entry.height / 4));
  for (int y = 0; y < entry.height; ++y) {
    for (int x = 0; x < entry.width; ++x) {
      if (canvas.At(x, y).a) canvas.Set(x, y, labelled.At(x, y));
    }
  }
  return canvas;
}

// Click areas: opaque over the whole rectangle (the game draws them clear
// and hit-tests the texture's alpha).
Canvas ImagePainter::PaintHotspot(const MediaEntry& entry) {
  Rgba base = ColorOfId(HashId(entry.id));
  Canvas canvas(entry.width, entry.height);
  canvas.Fill(Scaled(base, 1.2f));
  for (int y = 0; y < entry.height; ++y) {
    for (int x = 0; x < entry.width; ++x) {
      if (((x + y) / 6) % 4 == 0) canvas.Set(x, y, base);
    }
  }
  canvas.Border(BorderOf(entry.width, entry.height) + 1, Scaled(base, 0.4f));
  Label(canvas, entry.label, base, std::max(10, entry.height / 5));
  return canvas;
}

Canvas ImagePainter::PaintShadow(const MediaEntry& entry) {
  Blob blob(HashId(MediaManifest::ObjectIdOf(entry.id)));
  Canvas canvas(entry.width, entry.height);
  for (int y = 0; y < entry.height; ++y) {
    for (int x = 0; x < entry.width; ++x) {
      float inside = blob.Inside(x, y, entry.width, entry.height, 1.0f);
      if (inside >= 0) canvas.Set(x, y, {10, 10, 20, uint8_t(inside < 1.0f ? 60 : 102)});
    }
  }
  return canvas;
}

Canvas ImagePainter::PaintOverlay(const MediaEntry& entry) {
  Blob blob(HashId(MediaManifest::ObjectIdOf(entry.id)));
  Rgba line = Scaled(ColorOfId(HashId(entry.id)), 1.6f);
  float width = std::max(2.0f, std::min(entry.width, entry.height) / 20.0f);
  Canvas canvas(entry.width, entry.height);
  for (int y = 0; y < entry.height; ++y) {
    for (int x = 0; x < entry.width; ++x) {
      float inside = blob.Inside(x, y, entry.width, entry.height, 1.0f);
      if (inside >= 0 && inside < width) canvas.Set(x, y, line);
    }
  }
  return canvas;
}

// Frames go over windows and boards: an opaque band with a dark inner rim
// around a clear centre that shows what lies below.
Canvas ImagePainter::PaintFrame(const MediaEntry& entry) {
  Rgba base = ColorOfId(HashId(entry.id));
  int band = std::max(3, std::min(entry.width, entry.height) / 20);
  int rim = std::max(1, band / 6);
  Canvas canvas(entry.width, entry.height);
  canvas.Border(band, Scaled(base, 0.4f));
  canvas.Border(band - rim, base);
  return canvas;
}

// Obstacles the player clicks away: a hatched body, opaque like an object.
Canvas ImagePainter::PaintMask(const MediaEntry& entry) {
  Rgba base = ColorOfId(HashId(entry.id));
  Rgba dark = Scaled(base, 0.5f), rim = Scaled(base, 0.25f);
  Blob blob(HashId(entry.id));
  Canvas canvas(entry.width, entry.height);
  int stripe = std::max(3, std::min(entry.width, entry.height) / 12);
  for (int y = 0; y < entry.height; ++y) {
    for (int x = 0; x < entry.width; ++x) {
      float inside = blob.Inside(x, y, entry.width, entry.height, 1.0f);
      if (inside < 0) continue;
      bool hatch = ((x + y) / stripe) % 2 == 0 || ((x - y + 4096) / stripe) % 3 == 0;
      canvas.Set(x, y, inside < 2.0f ? rim : (hatch ? dark : base));
    }
  }
  return canvas;
}

Canvas ImagePainter::PaintGlow(const MediaEntry& entry) {
  Rgba color = Scaled(ColorOfId(HashId(entry.id)), 1.4f);
  Canvas canvas(entry.width, entry.height);
  for (int y = 0; y < entry.height; ++y) {
    for (int x = 0; x < entry.width; ++x) {
      float nx = (x + 0.5f) / entry.width * 2 - 1, ny = (y + 0.5f) / entry.height * 2 - 1;
      float fall = std::max(0.0f, 1.0f - std::sqrt(nx * nx + ny * ny));
      color.a = uint8_t(std::lround(255 * fall * fall));
      if (color.a) canvas.Set(x, y, color);
    }
  }
  return canvas;
}

// Particle textures are white (the particle states tint them) with a radial
// fall-off whose profile follows the name: rings, rayed sparks or soft puffs.
Canvas ImagePainter::PaintParticle(const MediaEntry& entry) {
  std::string name = entry.id.substr(entry.id.rfind("__") == std::string::npos ? 0 : entry.id.rfind("__") + 2);
  bool ring = name.find("ring") != std::string::npos || name.find("bubble") != std::string::npos;
  bool rays = name.find("spark") != std::string::npos || name.find("star") != std::string::npos ||
              name.find("flare") != std::string::npos;
  Canvas canvas(entry.width, entry.height);
  for (int y = 0; y < entry.height; ++y) {
    for (int x = 0; x < entry.width; ++x) {
      float nx = (x + 0.5f) / entry.width * 2 - 1, ny = (y + 0.5f) / entry.height * 2 - 1;
      float d = std::sqrt(nx * nx + ny * ny);
      float value = std::max(0.0f, 1.0f - d);
      if (ring) value = std::max(0.0f, 1.0f - std::fabs(d - 0.7f) * 5.0f) + 0.25f * value;
      if (rays)
        value = value * value + 0.6f * std::max(0.0f, 1.0f - 8 * std::min(std::fabs(nx), std::fabs(ny))) * value;
      value = std::min(value, 1.0f);
      uint8_t alpha = uint8_t(std::lround(255 * value));
      if (alpha) canvas.Set(x, y, {255, 255, 255, alpha});
    }
  }
  return canvas;
}

Canvas ImagePainter::PaintSilhouette(const MediaEntry& entry) {
  Blob blob(HashId(MediaManifest::ObjectIdOf(entry.id)));
  Canvas canvas(entry.width, entry.height);
  for (int y = 0; y < entry.height; ++y) {
    for (int x = 0; x < entry.width; ++x) {
      if (blob.Inside(x, y, entry.width, entry.height, 1.0f) >= 0) canvas.Set(x, y, {35, 32, 45, 255});
    }
  }
  return canvas;
}

Canvas ImagePainter::PaintCompletePicture(std::string_view base, std::string_view label, int width, int height) {
  uint64_t hash = HashId(base);
  Rgba a = ColorOfId(hash), b = ColorOfId(hash * 31 + 7);
  Canvas canvas(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float t = float(x) / std::max(width - 1, 1);
      Rgba c{uint8_t(a.r + (b.r - a.r) * t), uint8_t(a.g + (b.g - a.g) * t), uint8_t(a.b + (b.b - a.b) * t), 255};
      if (((x / 8) + (y / 8)) % 2) c = Scaled(c, 0.9f);
      canvas.Set(x, y, c);
    }
  }
  canvas.Border(BorderOf(width, height), Scaled(a, 0.35f));
  Label(canvas, label, a, std::max(10, height / 3));
  return canvas;
}

// Fragment n of N is the n-th of N vertical strips of the complete picture
// "<base>_F_C", drawn at that picture's size and then fitted to the
// fragment's own size.
Canvas ImagePainter::PaintFragment(const MediaEntry& entry) {
  std::string_view base;
  int number = FragmentNumber(entry.id, &base);
  std::string pictureId = std::string(base) + "_F_C";
  const MediaEntry* picture = index_.Image(pictureId);
  int count = std::max(1, index_.FragmentCount(base));
  std::string label = picture ? picture->label : entry.label;
  if (number <= 0) {
    return PaintCompletePicture(base.empty() ? entry.id : base, entry.label, entry.width, entry.height);
  }
  int fullW = picture ? picture->width : entry.width * count;
  int fullH = picture ? picture->height : entry.height;
  Canvas full = PaintCompletePicture(base, label, fullW, fullH);
  int strip = std::min(number, count) - 1;
  int left = fullW * strip / count, right = fullW * (strip + 1) / count;
  Canvas tile = full.Cropped(left, 0, std::max(1, right - left), fullH);
  if (tile.width() == entry.width && tile.height() == entry.height) return tile;
  return tile.Resized(entry.width, entry.height);
}

// An arrow whose tip is the hot spot at (5, 5), with the state's name on a
// tag below it.
Canvas ImagePainter::PaintCursor(const MediaEntry& entry) {
  Canvas canvas(entry.width, entry.height);
  float s = std::min(entry.width, entry.height) / 64.0f;
  const float arrow[][2] = {{5, 5},
                            {5, 5 + 40 * s},
                            {5 + 11 * s, 5 + 30 * s},
                            {5 + 19 * s, 5 + 46 * s},
                            {5 + 26 * s, 5 + 43 * s},
                            {5 + 18 * s, 5 + 27 * s},
                            {5 + 32 * s, 5 + 27 * s}};
  Canvas fill(entry.width, entry.height);
  for (int y = 0; y < entry.height; ++y) {
    for (int x = 0; x < entry.width; ++x) {
      if (InPolygon(arrow, 7, x + 0.5f, y + 0.5f)) fill.Set(x, y, kWhite);
    }
  }
  // A dark outline one pixel wide around the white body.
  for (int y = 0; y < entry.height; ++y) {
    for (int x = 0; x < entry.width; ++x) {
      if (fill.At(x, y).a) {
        bool edge = !fill.At(x - 1, y).a || !fill.At(x + 1, y).a || !fill.At(x, y - 1).a || !fill.At(x, y + 1).a;
        canvas.Set(x, y, edge ? kBlack : kWhite);
      } else if (x >= 5 && y >= 5 &&
                 (fill.At(x - 1, y).a || fill.At(x + 1, y).a || fill.At(x, y - 1).a || fill.At(x, y + 1).a)) {
        // Nothing lies above or left of the hot spot.
        canvas.Set(x, y, kBlack);
      }
    }
  }
  canvas.Set(5, 5, kBlack);
  Rgba tag = ColorOfId(HashId(entry.id));
  int tagTop = int(entry.height * 0.72f), tagLeft = int(entry.width * 0.3f);
  canvas.FillRect(tagLeft, tagTop, entry.width - 1, entry.height - 1, tag);
  labels_.DrawCentered(canvas, entry.label, tagLeft, tagTop, entry.width - 1 - tagLeft, entry.height - 1 - tagTop,
                       TextColorOn(tag), 12, 6);
  return canvas;
}

// The three images of a button share a hue (from the id without its state)
// and differ in tint: out as is, over lighter, click darker.
Canvas ImagePainter::PaintButton(const MediaEntry& entry) {
  std::string_view id = entry.id;
  float tint = 1.0f;
  for (auto [suffix, factor] :
       {std::pair<std::string_view, float>{"_mOut", 1.0f}, {"_mOver", 1.35f}, {"_mClick", 0.7f}}) {
    if (EndsWith(id, suffix)) {
      id.remove_suffix(suffix.size());
      tint = factor;
    }
  }
  // A button the game writes on is parchment under its dark text.
  bool textButton = entry.roleName == "textbutton";
  Rgba base = Scaled(textButton ? kParchment : ColorOfId(HashId(id)), tint);
  int w = entry.width, h = entry.height;
  float radius = std::min(w, h) / 4.0f;
  Canvas canvas(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float cx = std::clamp(x + 0.5f, radius, w - radius), cy = std::clamp(y + 0.5f, radius, h - radius);
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      if (d <= radius) canvas.Set(x, y, d > radius - 2.0f ? Scaled(base, 0.4f) : base);
    }
  }
  std::string label = entry.label;
  for (std::string_view suffix : {"_mOut", "_mOver", "_mClick", " (mOut)", " (mOver)", " (mClick)"}) {
    if (EndsWith(label, suffix)) label.resize(label.size() - suffix.size());
  }
  if (!textButton) Label(canvas, label, base, std::max(9, h / 2));
  return canvas;
}

// The frames or brushes of the animation with the same id, each in its cell.
Canvas ImagePainter::PaintAtlas(const MediaEntry& entry) {
  const MediaEntry* animation = index_.Animation(entry.id);
  bool tween = animation && animation->role == MediaRole::kTween;
  AtlasLayout layout = LayoutAtlas(entry.id, tween, entry.width, entry.height);
  uint64_t hash = HashId(entry.id);
  Rgba base = ColorOfId(hash);
  Canvas canvas(entry.width, entry.height);
  int count = int(layout.cells.size());
  for (int i = 0; i < count; ++i) {
    const AtlasCell& cell = layout.cells[i];
    Canvas frame(cell.w, cell.h);
    Rgba color = tween ? ColorOfId(hash + i * 977) : base;
    // Flipbook frames: a ball that goes once round the cell; tween brushes:
    // one blob each.
    float angle = 2 * kPi * i / count;
    // The ball keeps the cell's centre covered in every frame.
    float side = std::min(cell.w, cell.h);
    float cx = cell.w / 2.0f + (tween ? 0 : std::cos(angle) * side * 0.15f);
    float cy = cell.h / 2.0f + (tween ? 0 : std::sin(angle) * side * 0.15f);
    float r = side * (tween ? 0.45f : 0.25f);
    Blob blob(hash + i);
    for (int y = 0; y < cell.h; ++y) {
      for (int x = 0; x < cell.w; ++x) {
        bool inside =
            tween ? blob.Inside(x, y, cell.w, cell.h, 2.0f) >= 0 : std::hypot(x + 0.5f - cx, y + 0.5f - cy) <= r;
        if (inside) frame.Set(x, y, color);
      }
    }
    labels_.DrawCentered(frame, std::to_string(i + 1), 0, 0, cell.w, cell.h, TextColorOn(color), cell.h / 5, 6);
    canvas.Paste(frame, cell.x, cell.y);
  }
  return canvas;
}

// Loading-screen pictures: the bg is what the shrinking cover uncovers.
Canvas ImagePainter::PaintLoader(const MediaEntry& entry) {
  Canvas canvas = PaintBackground(entry, 1);
  if (entry.id.find("cover") != std::string::npos) {
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) canvas.Set(x, y, Scaled(canvas.At(x, y), 0.35f));
    }
    Label(canvas, entry.label, kBlack, std::max(12, canvas.height() / 8));
  }
  return canvas;
}

Canvas ImagePainter::PaintIcon(int side) {
  Canvas canvas(side, side);
  Rgba outer = FromHsv(0.58f, 0.6f, 0.55f), inner = FromHsv(0.12f, 0.7f, 0.95f);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      float d = std::hypot(x + 0.5f - side / 2.0f, y + 0.5f - side / 2.0f) / (side / 2.0f);
      if (d <= 0.95f) canvas.Set(x, y, d > 0.8f ? outer : Scaled(inner, 1.0f - 0.4f * d));
    }
  }
  labels_.DrawCentered(canvas, "M", 0, 0, side, side, {40, 30, 80, 255}, side * 2 / 3, 6);
  return canvas;
}

// Boards the game writes its own text on: a plain tone that text suits, a
// rim, and the label only small in a corner. A selector is the highlight
// behind a chosen line (lighter, with a gold rim and no label), a field an
// entry box (lighter, with a dark rim).
Canvas ImagePainter::PaintPanel(const MediaEntry& entry) {
  bool selector = entry.roleName == "selector", field = entry.roleName == "field";
  Rgba tone = selector || field ? Scaled(kParchment, 1.3f) : PanelTone(entry.roleName);
  Rgba rim = selector ? Rgba{176, 136, 48, 255}
             : field  ? kInk
                      : (IsDark(tone) ? Scaled(tone, 1.35f) : Scaled(tone, 0.5f));
  Canvas canvas(entry.width, entry.height);
  canvas.Fill(tone);
  int border = std::max(2, BorderOf(entry.width, entry.height));
  canvas.Border(border, rim);
  if (!selector) CornerLabel(canvas, entry.label, tone, border);
  return canvas;
}

// A speech bubble: a rounded tan body over a tail at the bottom, clear
// around, and no label: the game's text box fills the body.
Canvas ImagePainter::PaintBubble(const MediaEntry& entry) {
  int w = entry.width, h = entry.height;
  int tail = std::max(6, h / 6);
  Rgba rim = Scaled(kTan, 0.45f);
  Canvas canvas(w, h);
  RoundedBox(canvas, 0, 0, w, h - tail, std::min(w, h - tail) / 5.0f, 2.0f, kTan, rim);
  const float tip[][2] = {{w * 0.42f, float(h - tail - 2)}, {w * 0.5f, float(h)}, {w * 0.58f, float(h - tail - 2)}};
  for (int y = h - tail - 2; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (InPolygon(tip, 3, x + 0.5f, y + 0.5f)) canvas.Set(x, y, y < h - tail ? kTan : rim);
    }
  }
  return canvas;
}

// An empty check box: a light square in a dark rim, opaque (the game
// hit-tests it even while it draws it clear).
Canvas ImagePainter::PaintCheckbox(int width, int height) {
  Canvas canvas(width, height);
  canvas.Fill(kParchment);
  canvas.Border(std::max(2, std::min(width, height) / 12), kInk);
  return canvas;
}

// A slider knob: an upright rounded grip with a groove across it.
Canvas ImagePainter::PaintKnob(int width, int height) {
  Canvas canvas(width, height);
  Rgba metal{214, 210, 200, 255};
  RoundedBox(canvas, 0, 0, width, height, std::min(width, height) / 3.0f, 2.0f, metal, kInk);
  canvas.FillRect(width / 4, height / 2 - 1, width - width / 4, height / 2 + 1, Scaled(metal, 0.55f));
  return canvas;
}

// A tick on a clear ground: two strokes with a dark edge.
Canvas ImagePainter::PaintMark(int width, int height) {
  Canvas canvas(width, height);
  float s = std::min(width, height) / 36.0f, stroke = 3.2f * s;
  float ax = 7 * s, ay = 19 * s, bx = 14 * s, by = 27 * s, cx = 29 * s, cy = 8 * s;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float d = std::min(SegmentDistance(x + 0.5f, y + 0.5f, ax, ay, bx, by),
                         SegmentDistance(x + 0.5f, y + 0.5f, bx, by, cx, cy));
      if (d <= stroke)
        canvas.Set(x, y, {120, 225, 105, 255});
      else if (d <= stroke + 1.5f * s)
        canvas.Set(x, y, {16, 40, 14, 255});
    }
  }
  return canvas;
}

// The options page as the menu lays its controls on it (the page centred at
// (512, 372)): the check boxes at (744, 279) and (744, 342), the volume
// tracks from x 474 to 754 at y 415 and 489, each with its word, on a dark
// page that the menu's light-blue sound note also reads on.
Canvas ImagePainter::PaintOptionsPage(const MediaEntry& entry) {
  int w = entry.width, h = entry.height;
  // Screen places relative to the page's top-left corner.
  int left = 512 - w / 2, top = 372 - h / 2;
  Canvas canvas(w, h);
  canvas.Fill(kNight);
  canvas.Border(std::max(2, BorderOf(w, h)), Scaled(kNight, 1.35f));
  int title = std::clamp(h / 14, 10, 34);
  labels_.DrawCentered(canvas, entry.label, 0, h / 24, w, title * 3 / 2, kParchment, title);
  int words = std::clamp(h / 20, 8, 24);
  auto word = [&](std::string_view text, int y) {
    int width = labels_.Measure(text, words);
    labels_.Draw(canvas, text, 474 - left - 24 - width, y - top + words * 7 / 20, words, kParchment);
  };
  for (auto [text, y] : {std::pair<std::string_view, int>{"Full screen", 279}, {"Aspect ratio", 342}}) {
    word(text, y);
    int side = 40, bx = 744 - left - side / 2, by = y - top - side / 2;
    canvas.FillRect(bx, by, bx + side, by + side, Scaled(kNight, 1.25f));
    for (int k = 0; k < 3; ++k) {
      canvas.FillRect(bx + k, by + k, bx + side - k, by + k + 1, kParchment);
      canvas.FillRect(bx + k, by + side - k - 1, bx + side - k, by + side - k, kParchment);
      canvas.FillRect(bx + k, by + k, bx + k + 1, by + side - k, kParchment);
      canvas.FillRect(bx + side - k - 1, by + k, bx + side - k, by + side - k, kParchment);
    }
  }
  for (auto [text, y] : {std::pair<std::string_view, int>{"Music", 415}, {"Effects", 489}}) {
    word(text, y);
    int x0 = 474 - left, x1 = 754 - left, ty = y - top;
    RoundedBox(canvas, x0 - 4, ty - 5, x1 - x0 + 8, 10, 5.0f, 2.0f, Scaled(kNight, 0.6f), Scaled(kParchment, 0.8f));
    for (int x : {x0, x1}) canvas.FillRect(x - 1, ty - 12, x + 1, ty + 12, Scaled(kParchment, 0.8f));
  }
  return canvas;
}

}  // namespace mediagen
