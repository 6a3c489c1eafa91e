#include "text/KAMOTextStyle.h"

#include "text/KAMOFont.h"
#include "util/RKColorConv.h"

namespace {

// Channels past 0..1 (or not numbers) would wrap in the packing: clamp them.
float unitChannel(float value) { return value > 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f); }

}  // namespace

KAMOTextStyle::~KAMOTextStyle() { ReplaceFont(nullptr); }

void KAMOTextStyle::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMONode::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getColor", &_getColor}, {"getFont", &_getFont},   {"getScale", &_getScale},
      {"getSize", &_getSize},   {"setColor", &_setColor}, {"setFont", &_setFont},
      {"setScale", &_setScale}, {"setSize", &_setSize},   {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// The new font is acquired before the old one goes, so setting the same
// font again never frees it on the way.
void KAMOTextStyle::ReplaceFont(KAMOFont* font) {
  KAMOFont* old = state_.mFont;
  if (font == old) return;
  if (font) AcquireMember(font);
  state_.mFont = font;
  if (old) ReleaseMember(old);
}

void KAMOTextStyle::SetFont(KAMOFont* font) {
  ReplaceFont(font);
  MarkDirty();
}

void KAMOTextStyle::SetSize(float points, float dpi) {
  float size = points * dpi / 72.0f;
  if (size != state_.mSize) state_.mSize = size;
  MarkDirty();
}

void KAMOTextStyle::SetState(const KAMOTextStyleState& other) {
  ReplaceFont(other.mFont);
  state_.mSize = other.mSize;
  state_.mScale = other.mScale;
  state_.mColor = other.mColor;
}

void KAMOTextStyle::AffirmGlyph(uint32_t code) {
  if (state_.mFont) state_.mFont->ReserveGlyph(state_.mSize, code);
}

// getColor() -> r, g, b, a in 0..1
int KAMOTextStyle::_getColor(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextStyle, "U")
  float channels[4];
  RKColorConv::UnpackRGBAf(channels, self->GetColor());
  for (float channel : channels) state.PushFloat(channel);
  return 4;
}

// getFont() -> the font, or nothing
int KAMOTextStyle::_getFont(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextStyle, "U")
  KAMOFont* font = self->GetFont();
  if (!font) return 0;
  font->PushUserdata(state);
  return 1;
}

// getScale() -> scale
int KAMOTextStyle::_getScale(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextStyle, "U")
  state.PushFloat(self->GetScale());
  return 1;
}

// getSize() -> size (points * dpi / 72)
int KAMOTextStyle::_getSize(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextStyle, "U")
  state.PushFloat(self->GetSize());
  return 1;
}

// setColor(r, g, b = 0, a = 1): channels in 0..1; text holders read it at
// their next draw, so nothing is scheduled
int KAMOTextStyle::_setColor(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextStyle, "UNNnn")
  float r = unitChannel(state.GetFloat(2, 0.0f));
  float g = unitChannel(state.GetFloat(3, 0.0f));
  float b = unitChannel(state.GetFloat(4, 0.0f));
  float a = unitChannel(state.GetFloat(5, 1.0f));
  self->SetColor(RKColorConv::PackRGBAf(r, g, b, a));
  return 0;
}

// setFont(font or nil)
int KAMOTextStyle::_setFont(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextStyle, "U")
  self->SetFont(state.GetObject<KAMOFont>(2, true));
  return 0;
}

// setScale(scale = 1): read at the next layout
int KAMOTextStyle::_setScale(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextStyle, "Un")
  self->SetScale(state.GetFloat(2, 1.0f));
  return 0;
}

// setSize(points, dpi = 72)
int KAMOTextStyle::_setSize(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTextStyle, "UNn")
  self->SetSize(state.GetFloat(2, 0.0f), state.GetFloat(3, 72.0f));
  return 0;
}
