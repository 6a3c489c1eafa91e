/*
 * Keeps the debug overlays' line styles and exposes them to scripts. The setters check the id
 * through knownStyle, which logs an id outside the styles and refuses it. BindStyle instead turns
 * away a hidden or unknown style silently through IsVisible, and otherwise loads that style's pen
 * into the device.
 */
#include "gfx/KAMODebugLines.h"

#include "gfx/KAMOGfxDevice.h"
#include "script/KAMOLogMgr.h"

namespace {

bool knownStyle(uint32_t id) {
  if (id < KAMODebugLines::TOTAL_STYLES) return true;
  kamo_log(nullptr, KAMODebugLines_NoSuchStyle_D, static_cast<int>(id));
  return false;
}

}  // namespace

bool KAMODebugLines::BindStyle(uint32_t id) const {
  if (!IsVisible(id)) return false;
  // With no device the pen is left alone, but the style still counts as bound, so the caller draws
  // anyway.
  if (KAMOGfxDevice* device = KAMOGfxDevice::Get()) {
    device->SetPenColor(styles_[id].color);
    device->SetPenWidth(styles_[id].width);
  }
  return true;
}

bool KAMODebugLines::SetStyle(uint32_t id, float width, uint32_t color) {
  if (!knownStyle(id)) return false;
  // Setting a style always shows it, even one hidden before through showStyle.
  styles_[id].visible = true;
  styles_[id].width = width;
  styles_[id].color = color;
  return true;
}

bool KAMODebugLines::ShowStyle(uint32_t id, bool visible) {
  if (!knownStyle(id)) return false;
  styles_[id].visible = visible;
  return true;
}

// --- Script functions ---

void KAMODebugLines::RegisterClassTable(KAMOLuaState& state) {
  // Scripts name styles by these constants; their values are the ids that setStyle and showStyle
  // take.
  state.SetFields({
      {"PARTITION_CELLS", PARTITION_CELLS},
      {"PARTITION_PADDED_CELLS", PARTITION_PADDED_CELLS},
      {"PROP_MODEL_BOUNDS", PROP_MODEL_BOUNDS},
      {"PROP_WORLD_BOUNDS", PROP_WORLD_BOUNDS},
      {"TEXT_BOX", TEXT_BOX},
      {"TEXT_BOX_BASELINES", TEXT_BOX_BASELINES},
      {"TEXT_BOX_LAYOUT", TEXT_BOX_LAYOUT},
  });
  static const luaL_Reg functions[] = {
      {"setStyle", &_setStyle},
      {"showStyle", &_showStyle},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, functions);
}

// setStyle(id = 0, width = 1, r = 1, g = 1, b = 1, a = 1): shows the style.
// The id must be a number, whether argument checking is on or not.
int KAMODebugLines::_setStyle(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMODebugLines, "N")
  if (!state.VerifyParamTypes(1, "N", true)) return 0;
  // Colour components start at argument 3 and each defaults to 1, so setStyle(id) alone gives a
  // white line of width 1.
  self->SetStyle(state.GetU32(1, 0), state.GetFloat(2, 1.0f), state.GetPackedColorArgs(3, 1.0f, 1.0f, 1.0f, 1.0f));
  return 0;
}

// showStyle(id = 0, visible = true)
int KAMODebugLines::_showStyle(lua_State* L) {
  KAMO_LUA_SETUP_SINGLETON(KAMODebugLines, "N")
  if (!state.VerifyParamTypes(1, "N", true)) return 0;
  self->ShowStyle(state.GetU32(1, 0), state.GetBoolean(2, true));
  return 0;
}
