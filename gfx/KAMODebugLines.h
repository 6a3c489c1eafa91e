#pragma once

#include <cstdint>

#include "script/KAMOLuaClass.h"

// The line styles of the engine's debug overlays: for each overlay whether
// it is drawn, its pen colour (packed RGBA, red lowest) and its line width.
// Every style starts hidden. Drawers ask BindStyle before each overlay and
// draw it only when that returns true.
class KAMODebugLines : public KAMOGlobalClass<KAMODebugLines, KAMOLuaObject> {
  KAMO_LUA_SINGLETON_CLASS(KAMODebugLines)

 public:
  enum Style : uint32_t {
    PARTITION_CELLS = 0,
    PARTITION_PADDED_CELLS = 1,
    PROP_MODEL_BOUNDS = 2,
    PROP_WORLD_BOUNDS = 3,
    TEXT_BOX = 4,
    TEXT_BOX_BASELINES = 5,
    TEXT_BOX_LAYOUT = 6,
    TOTAL_STYLES = 7,
  };

  struct LineStyle {
    bool visible = false;
    uint32_t color = 0xFFFFFFFFu;
    float width = 1.0f;
  };

  void RegisterClassTable(KAMOLuaState& state) override;

  // An id outside the styles is never visible.
  bool IsVisible(uint32_t id) const { return id < TOTAL_STYLES && styles_[id].visible; }
  // Loads the pen colour and width of a visible style; false (pen untouched)
  // for a hidden one.
  bool BindStyle(uint32_t id) const;
  // Shows the style with that width and colour; false (logged) for an id
  // outside the styles.
  bool SetStyle(uint32_t id, float width, uint32_t color);
  bool ShowStyle(uint32_t id, bool visible);
  const LineStyle* GetStyle(uint32_t id) const { return id < TOTAL_STYLES ? &styles_[id] : nullptr; }

 private:
  static int _setStyle(lua_State* L);
  static int _showStyle(lua_State* L);

  LineStyle styles_[TOTAL_STYLES];
};
