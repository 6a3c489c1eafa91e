// The quad list deck: items made of runs of pairs of geometry and UV quads,
// drawn from the deck's one texture.
#pragma once

#include "deck/KAMODeck.h"
#include "util/RKLeanArray.h"
#include "util/RKQuad.h"

// A deck whose item is a list of textured quads drawn together, all from the
// deck's one texture: the game's flipbooks. UV quads and geometry quads are
// stored once; pairs combine one of each; item n names a run of consecutive
// pairs (list n, wrapping around the lists; a run wraps around the pairs).
class KAMOGfxQuadListDeck2D : public KAMODeck {
  KAMO_LUA_FACTORY_CLASS(KAMOGfxQuadListDeck2D)

 public:
  struct Pair {
    uint32_t uvQuad = 0;
    uint32_t quad = 0;
  };
  struct List {
    uint32_t firstPair = 0;
    uint32_t pairCount = 0;
  };

  KAMOGfxQuadListDeck2D() { SetQueryMask(1); }

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  RKBox CalcOverallBounds() override;
  void DrawItem(uint32_t item, float xOff, float yOff, float zOff, float xScale, float yScale, float zScale) override;
  RKBox GetItemBounds(uint32_t item) override;
  // Whether a geometry quad of the item's list holds the point; the flips
  // play no part.
  bool Inside(uint32_t index, KAMODeckRemapper* remapper, const RKMetaVec3D<float>& point) override;

  // Each reserve replaces the old elements by count zeroed ones.
  void ReserveLists(uint32_t count) { reserveZeroed(lists_, count); }
  void ReservePairs(uint32_t count) { reserveZeroed(pairs_, count); }
  void ReserveQuads(uint32_t count);
  void ReserveUVQuads(uint32_t count) { reserveZeroed(uvQuads_, count); }

  // Numbers are 1-based, as scripts give them. A list's number and first
  // pair wrap around the counts (nothing without lists and pairs); the
  // others are checked, and one out of range is logged and changes nothing.
  void SetList(uint32_t list, uint32_t firstPair, uint32_t pairCount);
  bool SetPair(uint32_t pair, uint32_t uvQuad, uint32_t quad, KAMOLuaState* state = nullptr);
  bool SetQuad(uint32_t quad, const RKQuad& points, KAMOLuaState* state = nullptr);
  bool SetUVQuad(uint32_t uvQuad, const RKQuad& points, KAMOLuaState* state = nullptr);
  // Every geometry (UV) quad through the matrix.
  void Transform(const RKAffine3x4& m);
  void TransformUV(const RKAffine3x4& m);

 private:
  template <typename T>
  static void reserveZeroed(RKLeanArray<T>& array, uint32_t count) {
    array.Init(count);
    for (T& element : array) element = T{};
  }

  // Calls fn(uvQuad, quad) for each pair of the list, in order. A pair whose
  // quads a smaller reserve left behind is skipped.
  template <typename Fn>
  void ForEachPair(uint32_t item, Fn fn) const;

  static int _reserveLists(lua_State* L);
  static int _reservePairs(lua_State* L);
  static int _reserveQuads(lua_State* L);
  static int _reserveUVQuads(lua_State* L);
  static int _setList(lua_State* L);
  static int _setPair(lua_State* L);
  static int _setQuad(lua_State* L);
  static int _setRect(lua_State* L);
  static int _setUVQuad(lua_State* L);
  static int _setUVRect(lua_State* L);
  static int _transform(lua_State* L);
  static int _transformUV(lua_State* L);

  RKLeanArray<RKQuad> uvQuads_;
  RKLeanArray<RKQuad> quads_;
  RKLeanArray<Pair> pairs_;
  RKLeanArray<List> lists_;
};
