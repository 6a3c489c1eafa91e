/*
 * Derives an animation's atlas layout and its Lua configuration text from the hash of its id, so
 * one id always gives the same result. LayoutAtlas decides how many cells there are and where they
 * sit. AnimationConfigText then writes either a flipbook, with one sprite per cell played in order
 * at 12 fps, or a tween, with one brush per cell animated on its own layer at 24 fps. Both writers
 * turn the pixel rectangles of the cells into fractions of the atlas size, so they must get the
 * same width and height the layout was made with.
 */
#include "tools/mediagen/AnimationConfig.h"

#include <algorithm>
#include <cmath>

#include "tools/mediagen/LuaWriter.h"

namespace mediagen {

AtlasLayout LayoutAtlas(std::string_view id, bool tween, int width, int height) {
  uint64_t hash = HashId(id);
  AtlasLayout layout;
  layout.tween = tween;
  // A tween gets 2 or 3 brushes, a flipbook 4 to 8 frames, chosen by the hash.
  int count = tween ? 2 + int(hash % 2) : 4 + int(hash % 5);
  int columns =
      tween ? count : std::clamp(int(std::lround(std::sqrt(double(count) * width / std::max(height, 1)))), 1, count);
  int rows = (count + columns - 1) / columns;
  // Integer division leaves the leftover pixels unused at the right and bottom; max keeps each
  // cell at least one pixel even in a tiny atlas.
  int cellW = std::max(1, width / columns), cellH = std::max(1, height / rows);
  for (int i = 0; i < count; ++i) {
    layout.cells.push_back({(i % columns) * cellW, (i / columns) * cellH, cellW, cellH});
  }
  return layout;
}

namespace {

void WriteFlipbook(LuaWriter& lua, const AtlasLayout& layout, int width, int height) {
  int frames = int(layout.cells.size());
  lua.Field("fps", 12);
  lua.Open("spriteDeck");
  lua.Open("uvRects");
  for (const AtlasCell& cell : layout.cells) {
    lua.InlineOpen();
    // UVs are fractions of the atlas, with y counted from the top, as the rows are laid out.
    lua.InlineField("x0", double(cell.x) / width);
    lua.InlineField("y0", double(cell.y) / height);
    lua.InlineField("x1", double(cell.x + cell.w) / width);
    lua.InlineField("y1", double(cell.y + cell.h) / height);
    lua.InlineBool("r", false);
    lua.InlineClose();
  }
  lua.Close();
  lua.Open("quads");
  for (const AtlasCell& cell : layout.cells) {
    lua.InlineOpen();
    // Quads are in pixels and centred on the origin, so each frame draws at its cell's size around
    // the sprite's position.
    lua.InlineField("x0", -cell.w / 2.0);
    lua.InlineField("y0", -cell.h / 2.0);
    lua.InlineField("x1", cell.w / 2.0);
    lua.InlineField("y1", cell.h / 2.0);
    lua.InlineClose();
  }
  lua.Close();
  lua.Open("prims");
  // Prim i pairs uv rect i with quad i, and sprite i holds just that one prim, all 1-based.
  for (int i = 1; i <= frames; ++i) {
    lua.InlineOpen();
    lua.InlineField("uv", i);
    lua.InlineField("q", i);
    lua.InlineClose();
  }
  lua.Close();
  lua.Open("sprites");
  for (int i = 1; i <= frames; ++i) {
    lua.InlineOpen();
    lua.InlineField("base", i);
    lua.InlineField("size", 1);
    lua.InlineClose();
  }
  lua.Close();
  lua.Close();
  // One key per frame and a last one back on the first sprite, so a loop
  // lasts exactly frames / fps.
  lua.Open("frames");
  for (int i = 0; i <= frames; ++i) {
    lua.InlineOpen();
    lua.InlineField("start", i);
    lua.InlineField("id", i == frames ? 1 : i + 1);
    lua.InlineClose();
  }
  lua.Close();
}

struct TweenKey {
  int start;
  double x, y, r, scale, alpha;
  int ease;
};

void WriteTween(LuaWriter& lua, const AtlasLayout& layout, int width, int height, uint64_t hash) {
  lua.Field("fps", 24);
  lua.Open("brushDeck");
  for (const AtlasCell& cell : layout.cells) {
    lua.InlineOpen();
    lua.InlineField("u0", double(cell.x) / width);
    lua.InlineField("v0", double(cell.y) / height);
    lua.InlineField("u1", double(cell.x + cell.w) / width);
    lua.InlineField("v1", double(cell.y + cell.h) / height);
    lua.InlineField("w", cell.w);
    lua.InlineField("h", cell.h);
    lua.InlineBool("r", false);
    lua.InlineClose();
  }
  lua.Close();
  lua.Open("timeline");
  lua.Open("layers");
  // A two-second loop: each layer bobs, turns and pulses; the third blinks
  // out in the middle. The last key repeats the first.
  for (size_t layer = 0; layer < layout.cells.size(); ++layer) {
    // Each layer takes its own byte of the hash, giving a swing of 6 to 15 that drives its offset
    // and rotation.
    double swing = 6 + double((hash >> (8 * layer)) % 10);
    // Layer 0 stays centred; layer 1 sits 0.3 of its width to the right and layer 2 as far to the
    // left, and both sit 0.2 of their height higher (negative y).
    double baseX = layer == 0 ? 0 : (layer == 1 ? 0.3 : -0.3) * layout.cells[layer].w;
    double baseY = layer == 0 ? 0 : -0.2 * layout.cells[layer].h;
    // Keys fall every 12 frames; alpha dips from 100 to 70 at the middle key and the scale swings
    // between 1.08 and 0.92.
    const TweenKey keys[] = {
        {0, baseX, baseY, 0, 1.0, 100, 50},
        {12, baseX + swing, baseY - swing, swing, 1.08, 85, -50},
        {24, baseX, baseY - 2 * swing, 0, 1.0, 70, 0},
        {36, baseX - swing, baseY - swing, -swing, 0.92, 85, 50},
        {48, baseX, baseY, 0, 1.0, 100, 0},
    };
    lua.Open();
    lua.Open("frames");
    for (const TweenKey& key : keys) {
      lua.Open();
      lua.Field("start", key.start);
      // Only a three-brush tween has a third layer, so only such a tween blinks.
      bool hidden = layer == 2 && key.start == 24;
      // Both arms are double, so the choice between -1 and layer + 1 has one type.
      lua.Field("id", hidden ? -1 : double(layer + 1));
      lua.Field("ease", key.ease);
      lua.Open("transform");
      lua.Field("x", key.x);
      lua.Field("y", key.y);
      lua.Field("r", key.r);
      lua.Field("sx", key.scale);
      lua.Field("sy", key.scale);
      lua.Field("alpha", key.alpha);
      lua.Close();
      lua.Close();
    }
    lua.Close();
    lua.Close();
  }
  lua.Close();
  lua.Close();
}

}  // namespace

std::string AnimationConfigText(const MediaEntry& animation, int atlasWidth, int atlasHeight) {
  bool tween = animation.role == MediaRole::kTween;
  AtlasLayout layout = LayoutAtlas(animation.id, tween, atlasWidth, atlasHeight);
  LuaWriter lua;
  if (tween) {
    // The hash is recomputed from the same id, so the swings match the layout for that animation
    // on every run.
    WriteTween(lua, layout, atlasWidth, atlasHeight, HashId(animation.id));
  } else {
    WriteFlipbook(lua, layout, atlasWidth, atlasHeight);
  }
  return lua.Finish();
}

}  // namespace mediagen
