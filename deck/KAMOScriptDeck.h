#pragma once

#include "deck/KAMODeck.h"
#include "script/KAMOLuaRef.h"
#include "util/RKMetaRect.h"

// A deck whose items scripts draw and bound themselves. The draw callback
// gets (item, xOff, yOff, xScale, yScale) and draws in model space under the
// user's transform, typically with KAMODraw; the rect callback gets the item
// and returns xMin, yMin, xMax, yMax; the total rect callback returns the
// whole deck's rect. Without a rect callback the fixed rect bounds every
// item. Items draw with the colour-only line shader unless given another.
class KAMOScriptDeck : public KAMODeck {
  KAMO_LUA_FACTORY_CLASS(KAMOScriptDeck)

 public:
  KAMOScriptDeck();
  ~KAMOScriptDeck() override;

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  RKBox CalcOverallBounds() override;
  void DrawItem(uint32_t item, float xOff, float yOff, float zOff, float xScale, float yScale, float zScale) override;
  RKBox GetItemBounds(uint32_t item) override;

  // Stored as given, not put in order; marks the overall bounds stale.
  void SetRect(const RKMetaRect<float>& rect);
  const RKMetaRect<float>& GetRect() const { return rect_; }

 private:
  // The rect a callback returns (non-numbers read as 0, each axis put in
  // order), or the fixed rect without a callback or when it fails.
  RKBox CallRect(KAMOLuaOwnerRef& callback, bool passItem, uint32_t item);

  static int _setDrawCallback(lua_State* L);
  static int _setRect(lua_State* L);
  static int _setRectCallback(lua_State* L);
  static int _setTotalRectCallback(lua_State* L);

  RKMetaRect<float> rect_{0.0f, 0.0f, 0.0f, 0.0f};
  KAMOLuaOwnerRef onDraw_;
  KAMOLuaOwnerRef onRect_;
  KAMOLuaOwnerRef onTotalRect_;
};
