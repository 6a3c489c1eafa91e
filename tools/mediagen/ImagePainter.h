#pragma once

#include "tools/mediagen/Canvas.h"
#include "tools/mediagen/LabelPainter.h"
#include "tools/mediagen/MediaIndex.h"
#include "tools/mediagen/MediaManifest.h"

namespace mediagen {

// Draws the placeholder picture of an image line at its size: a colour from
// the id's hash, a border and the label, with the alpha its role needs.
class ImagePainter {
 public:
  ImagePainter(const MediaIndex& index, LabelPainter& labels) : index_(index), labels_(labels) {}

  Canvas Paint(const MediaEntry& entry);
  // The window icon at 32 or 16 pixels: a disc on a transparent square.
  Canvas PaintIcon(int side);

 private:
  Canvas PaintBackground(const MediaEntry& entry, int frame);
  Canvas PaintWindow(const MediaEntry& entry);
  Canvas PaintPicture(const MediaEntry& entry);
  Canvas PaintObject(const MediaEntry& entry);
  Canvas PaintHotspot(const MediaEntry& entry);
  Canvas PaintShadow(const MediaEntry& entry);
  Canvas PaintOverlay(const MediaEntry& entry);
  Canvas PaintFrame(const MediaEntry& entry);
  Canvas PaintMask(const MediaEntry& entry);
  Canvas PaintGlow(const MediaEntry& entry);
  Canvas PaintParticle(const MediaEntry& entry);
  Canvas PaintSilhouette(const MediaEntry& entry);
  Canvas PaintFragment(const MediaEntry& entry);
  Canvas PaintCompletePicture(std::string_view base, std::string_view label, int width, int height);
  Canvas PaintCursor(const MediaEntry& entry);
  Canvas PaintButton(const MediaEntry& entry);
  Canvas PaintAtlas(const MediaEntry& entry);
  Canvas PaintLoader(const MediaEntry& entry);
  Canvas PaintPanel(const MediaEntry& entry);
  Canvas PaintBubble(const MediaEntry& entry);
  Canvas PaintCheckbox(int width, int height);
  Canvas PaintKnob(int width, int height);
  Canvas PaintMark(int width, int height);
  Canvas PaintOptionsPage(const MediaEntry& entry);

  void Label(Canvas& canvas, std::string_view text, Rgba background, int maxPixels);
  // A small faint label in the bottom-right corner, clear of the game's text.
  void CornerLabel(Canvas& canvas, std::string_view text, Rgba background, int inset);

  const MediaIndex& index_;
  LabelPainter& labels_;
};

// A closed outline around the centre whose radius wobbles with the angle,
// between about half and all of the half-size: the body of objects, their
// shadows, overlays and silhouettes, and of masks.
class Blob {
 public:
  explicit Blob(uint64_t hash);
  // Distance of the pixel centre from the edge in pixels: positive inside.
  float Inside(int x, int y, int width, int height, float margin) const;

 private:
  float Radius(float angle) const;
  float a1_, a2_, p1_, p2_;
  int k1_, k2_;
};

}  // namespace mediagen
