#pragma once

#include <cstdint>

#include "script/KAMOLuaClass.h"
#include "sim/KAMONode.h"

class KAMOFont;

// How a run of text looks. A copy of it serves as the snapshot a text holder
// compares with later, so the font is not retained here.
struct KAMOTextStyleState {
  KAMOFont* mFont = nullptr;
  float mSize = 0.0f;  // points * dpi / 72
  float mScale = 1.0f;
  uint32_t mColor = 0xFFFFFFFF;  // packed RGBA, red in the low byte

  // Only the font and the size change which glyphs a layout places; scale
  // and colour are read again at each layout and draw.
  bool NeedsLayout(const KAMOTextStyleState& other) const { return mFont != other.mFont || mSize != other.mSize; }
};

// A text style: font, size, extra scale and colour. It is a node without
// attributes so that text holders can depend on it through node links: a
// style marked dirty (new font or size) schedules them.
class KAMOTextStyle : public KAMONode {
  KAMO_LUA_FACTORY_CLASS(KAMOTextStyle)

 public:
  KAMOTextStyle() = default;
  ~KAMOTextStyle() override;

  void RegisterInstanceMethods(KAMOLuaState& state) override;

  const KAMOTextStyleState& GetState() const { return state_; }
  KAMOFont* GetFont() const { return state_.mFont; }
  float GetSize() const { return state_.mSize; }
  float GetScale() const { return state_.mScale; }
  uint32_t GetColor() const { return state_.mColor; }

  // The font is kept alive by the style; the node is marked dirty.
  void SetFont(KAMOFont* font);
  // size = points * dpi / 72; the node is marked dirty either way.
  void SetSize(float points, float dpi = 72.0f);
  void SetScale(float scale) { state_.mScale = scale; }
  void SetColor(uint32_t color) { state_.mColor = color; }
  // Takes over font, size, scale and colour; marks nothing dirty.
  void SetState(const KAMOTextStyleState& other);

  // Requests the glyph of the code at the style's size from its font.
  void AffirmGlyph(uint32_t code);

 private:
  void ReplaceFont(KAMOFont* font);

  static int _getColor(lua_State* L);
  static int _getFont(lua_State* L);
  static int _getScale(lua_State* L);
  static int _getSize(lua_State* L);
  static int _setColor(lua_State* L);
  static int _setFont(lua_State* L);
  static int _setScale(lua_State* L);
  static int _setSize(lua_State* L);

  KAMOTextStyleState state_;
};
