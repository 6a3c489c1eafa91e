// The base of the decks whose every item one quad brush draws (the sprite
// and the tile deck), with the brush's setters and their script functions.
#pragma once

#include "deck/KAMODeck.h"
#include "deck/KAMOQuadBrush.h"

// A deck drawn by one brush. Setting the corners marks the bounds stale;
// the texture coordinates do not move them.
class KAMOBrushDeck : public KAMODeck {
 public:
  // Whoever changes the brush through this may move its corners.
  KAMOQuadBrush& GetBrush() {
    brushBoundsStale_ = true;
    return brush_;
  }

  void SetQuad(const RKMetaVec2D<float> (&points)[4]);
  void SetRect(const RKMetaRect<float>& rect);
  void SetUVQuad(const RKMetaVec2D<float> (&points)[4]);
  void SetUVRect(const RKMetaRect<float>& rect);
  void TransformVerts(const RKAffine3x4& m);
  void TransformUVs(const RKAffine3x4& m);

 protected:
  // setQuad, setRect, setUVQuad, setUVRect, transform and transformUV. A
  // strict deck refuses a call missing a number (message 8); otherwise a
  // missing number is 0.
  template <bool Strict>
  static void RegisterBrushMethods(KAMOLuaState& state);
  // The bounds of the brush's corners as a flat box, which every item has:
  // found again only after the corners moved, as props ask at every update.
  const RKBox& GetBrushBounds();

  KAMOQuadBrush brush_;

 private:
  RKBox brushBounds_{};
  bool brushBoundsStale_ = true;
  template <bool Strict>
  static int _setQuad(lua_State* L);
  template <bool Strict>
  static int _setRect(lua_State* L);
  template <bool Strict>
  static int _setUVQuad(lua_State* L);
  template <bool Strict>
  static int _setUVRect(lua_State* L);
  static int _transform(lua_State* L);
  static int _transformUV(lua_State* L);
};

// Reads four points (eight numbers, 0 for any non-number) from index on.
void kamo_get_quad_args(KAMOLuaState& state, int index, RKMetaVec2D<float> (&points)[4]);
// A brush's rectangle as a flat box (z 0..0).
RKBox kamo_flat_box(const RKMetaRect<float>& rect);
