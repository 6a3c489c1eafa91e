#pragma once

#include "deck/KAMODeck.h"
#include "util/RKLeanArray.h"
#include "util/RKMetaRect.h"

// One row or column of a stretch patch: its share of the patch's width or
// height, and whether it stretches.
struct KAMOStretchPatchSpan {
  float share = 0.0f;
  bool stretchable = false;
};

// A nine-patch style deck: one rectangle cut into rows (bottom first) and
// columns (left first) that either keep their size or stretch. Scaled up by
// the world transform, the fixed spans keep their size in world units and
// the stretchable ones take the rest; scaled down, everything shrinks
// evenly. Each item shows its UV rect of the one texture (item n uses rect
// (n - 1) mod count; the whole texture without any).
class KAMOStretchPatch2D : public KAMODeck {
  KAMO_LUA_FACTORY_CLASS(KAMOStretchPatch2D)

 public:
  KAMOStretchPatch2D() { SetQueryMask(1); }

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  RKBox CalcOverallBounds() override { return GetItemBounds(0); }
  // Offsets and scales are not used: flips and grid offsets leave a patch
  // as it is.
  void DrawItem(uint32_t item, float xOff, float yOff, float zOff, float xScale, float yScale, float zScale) override;
  RKBox GetItemBounds(uint32_t item) override;

  // New spans have no share and do not stretch.
  void ReserveColumns(uint32_t count);
  void ReserveRows(uint32_t count);
  // New UV rects show the whole texture upright.
  void ReserveUVRects(uint32_t count);
  // Positions count from 0; the caller checks them against the counts.
  void SetColumn(uint32_t position, float share, bool stretchable);
  void SetRow(uint32_t position, float share, bool stretchable);
  void SetUVRect(uint32_t position, const RKMetaRect<float>& uvRect) { uvRects_[position] = uvRect; }
  // Stored as given; marks the bounds stale.
  void SetRect(const RKMetaRect<float>& rect);
  uint32_t GetColumnCount() const { return columns_.Size(); }
  uint32_t GetRowCount() const { return rows_.Size(); }
  uint32_t GetUVRectCount() const { return uvRects_.Size(); }

 private:
  void UpdateSums();
  // Draws every span at the world stretch (sx, sy), in world-scaled units.
  void DrawSpans(uint32_t item, float sx, float sy);

  static int _reserveColumns(lua_State* L);
  static int _reserveRows(lua_State* L);
  static int _reserveUVRects(lua_State* L);
  static int _setColumn(lua_State* L);
  static int _setRect(lua_State* L);
  static int _setRow(lua_State* L);
  static int _setUVRect(lua_State* L);

  RKLeanArray<KAMOStretchPatchSpan> rows_;
  RKLeanArray<KAMOStretchPatchSpan> columns_;
  RKMetaRect<float> rect_{0.0f, 0.0f, 0.0f, 0.0f};
  RKLeanArray<RKMetaRect<float>> uvRects_;
  float fixedColumnSum_ = 0.0f;
  float stretchColumnSum_ = 0.0f;
  float fixedRowSum_ = 0.0f;
  float stretchRowSum_ = 0.0f;
  bool sumsStale_ = true;
};
