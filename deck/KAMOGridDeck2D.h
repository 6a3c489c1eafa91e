#pragma once

#include <cstdint>

#include "deck/KAMODeck.h"
#include "deck/KAMODeckRemapper.h"
#include "deck/KAMOGrid.h"
#include "script/KAMOLuaClass.h"
#include "script/KAMORetainedPtr.h"
#include "util/RKLeanArray.h"

// One item of a grid deck: an inclusive rectangle of cells (0-based; no
// cells when x0 > x1 or y0 > y1) and where the item places it.
struct KAMOGridDeckBrush {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
  float xOff = 0.0f;
  float yOff = 0.0f;
};

// A deck whose items are patches of a tile map: item n draws the cells of
// brush (n - 1) mod count of the source grid, each cell's tile through the
// source deck (and source remapper), so a map built once is cut into
// reusable pieces. A grid deck never draws through itself: a source deck
// whose own chain of source decks leads back here is refused.
class KAMOGridDeck2D : public KAMODeck {
  KAMO_LUA_FACTORY_CLASS(KAMOGridDeck2D)

 public:
  ~KAMOGridDeck2D() override;

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  RKBox CalcOverallBounds() override;
  void DrawItem(uint32_t item, float xOff, float yOff, float zOff, float xScale, float yScale, float zScale) override;
  RKBox GetItemBounds(uint32_t item) override;
  void GetDrawState(KAMODeckGfxState& state) override;

  // count brushes of the single cell (0, 0).
  void ReserveBrushes(uint32_t count);
  uint32_t GetBrushCount() const { return brushes_.Size(); }
  // Ignored for an index (0-based) outside the brushes.
  void SetBrush(uint32_t index, const KAMOGridDeckBrush& brush);
  // The brush of an item number (1-based, wrapped onto the brushes); there
  // must be brushes.
  const KAMOGridDeckBrush& GetItemBrush(uint32_t item) const { return brushes_[ElementOf(item, brushes_.Size())]; }

  void SetGrid(KAMOGrid* grid);
  KAMOGrid* GetGrid() const { return grid_.Get(); }
  // False, with a message and nothing changed, when the deck draws through
  // this grid deck.
  bool SetSourceDeck(KAMODeck* deck);
  KAMODeck* GetSourceDeck() const { return deck_.Get(); }
  void SetRemapper(KAMODeckRemapper* remapper) { remapper_.Set(*this, remapper); }
  // Whether drawing deck would draw this grid deck (deck is this, or a grid
  // deck whose chain of source decks reaches this).
  bool IsDrawnBy(const KAMODeck* deck) const;

 private:
  static int _reserveBrushes(lua_State* L);
  static int _setBrush(lua_State* L);
  static int _setDeck(lua_State* L);
  static int _setGrid(lua_State* L);
  static int _setRemapper(lua_State* L);

  RKLeanArray<KAMOGridDeckBrush> brushes_;
  KAMORetainedPtr<KAMOGrid> grid_;
  KAMORetainedPtr<KAMODeck> deck_;
  KAMORetainedPtr<KAMODeckRemapper> remapper_;
};
