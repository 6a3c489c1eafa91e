// The colour node: its own colour times an inherited one, as attributes.
#include "scene/KAMOColor.h"

#include "sim/KAMOEaseDriver.h"
#include "util/RKEase.h"
#include "util/RKFloat.h"

KAMOColor::KAMOColor() { Set(1.0f, 1.0f, 1.0f, 1.0f); }

void KAMOColor::RegisterClassTable(KAMOLuaState& state) {
  KAMONode::RegisterClassTable(state);
  state.SetFields({
      {"ATTR_R_COL", IdOf<KAMOColor>(ATTR_R_COL)},
      {"ATTR_G_COL", IdOf<KAMOColor>(ATTR_G_COL)},
      {"ATTR_B_COL", IdOf<KAMOColor>(ATTR_B_COL)},
      {"ATTR_A_COL", IdOf<KAMOColor>(ATTR_A_COL)},
      {"ADD_COLOR", IdOf<KAMOColor>(ADD_COLOR)},
      {"INHERIT_COLOR", IdOf<KAMOColor>(INHERIT_COLOR)},
      {"COLOR_TRAIT", IdOf<KAMOColor>(COLOR_TRAIT)},
  });
}

void KAMOColor::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMONode::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getFinalColor", &_getFinalColor}, {"moveColor", &_moveColor}, {"seekColor", &_seekColor},
      {"setColor", &_setColor},           {"setParent", &_setParent}, {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

float& KAMOColor::Component(uint32_t index) {
  switch (index) {
    case ATTR_R_COL:
      return r;
    case ATTR_G_COL:
      return g;
    case ATTR_B_COL:
      return b;
    default:
      return a;
  }
}

// The components are clamped to 0..1 on every op (a GET hands out the value
// before clamping). The two link targets answer nothing: they are read
// through their links in the update.
bool KAMOColor::HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) {
  uint32_t index = KAMOAttrOp::IndexOf(attrId);
  if (!KAMOAttrOp::BelongsTo(attrId, KAMOTypeID<KAMOColor>::GetID()) || index >= TOTAL_ATTRIBUTES) return false;
  if (index <= ATTR_A_COL) {
    float& component = Component(index);
    component = RKFloat::Clamp(op.Apply(component, opCode, KAMOAttrOp::ATTR_READ_WRITE), 0.0f, 1.0f);
    return true;
  }
  if (index == COLOR_TRAIT) {
    op.Apply<const RKColorVec*>(&mColor, opCode, KAMOAttrOp::ATTR_READ);
    return true;
  }
  return false;
}

void KAMOColor::SetColor(float red, float green, float blue, float alpha) {
  Set(red, green, blue, alpha);
  MarkDirty();
}

void KAMOColor::SetParent(KAMOColor* parent) {
  // A colour is never its own parent: it would multiply itself at every update.
  if (parent == this) parent = nullptr;
  SetAttrLink(IdOf<KAMOColor>(INHERIT_COLOR), parent, IdOf<KAMOColor>(COLOR_TRAIT));
}

void KAMOColor::OnRecompute() {
  mColor = *this;
  if (const RKColorVec* inherited = GetLinkedValue<const RKColorVec*>(IdOf<KAMOColor>(INHERIT_COLOR), nullptr)) {
    mColor.Modulate(*inherited);
  }
  if (const RKColorVec* added = GetLinkedValue<const RKColorVec*>(IdOf<KAMOColor>(ADD_COLOR), nullptr))
    mColor.Add(*added);
}

// getFinalColor() -> r, g, b, a: the colour of the last update, as drawn
int KAMOColor::_getFinalColor(lua_State* L) {
  KAMO_LUA_SETUP(KAMOColor, "U")
  RKColorVec color;
  self->GetFinalColor(color);
  state.PushFloat(color.r);
  state.PushFloat(color.g);
  state.PushFloat(color.b);
  state.PushFloat(color.a);
  return 4;
}

// moveColor(dr, dg, db, da, length = 0, mode = SMOOTH) -> the ease driver when
// length > 0; otherwise adds the changes at once, unclamped
int KAMOColor::_moveColor(lua_State* L) {
  KAMO_LUA_SETUP(KAMOColor, "UNNNNN")
  float length = state.GetFloat(6, 0.0f);
  if (0.0f < length) {
    auto* driver = new KAMOEaseDriver();
    driver->ParseForMove(state, 2, self, state.GetU32(7, RKEase::SMOOTH),
                         {{IdOf<KAMOColor>(ATTR_R_COL), 0.0},
                          {IdOf<KAMOColor>(ATTR_G_COL), 0.0},
                          {IdOf<KAMOColor>(ATTR_B_COL), 0.0},
                          {IdOf<KAMOColor>(ATTR_A_COL), 0.0}});
    driver->StartAndPush(state, length);
    return 1;
  }
  self->SetColor(self->r + state.GetFloat(2, 0.0f), self->g + state.GetFloat(3, 0.0f),
                 self->b + state.GetFloat(4, 0.0f), self->a + state.GetFloat(5, 0.0f));
  return 0;
}

// seekColor(r, g, b, a, length = 0, mode = SMOOTH) -> the ease driver when
// length > 0; otherwise sets the colour at once, unclamped
int KAMOColor::_seekColor(lua_State* L) {
  KAMO_LUA_SETUP(KAMOColor, "UNNNNN")
  float length = state.GetFloat(6, 0.0f);
  if (0.0f < length) {
    auto* driver = new KAMOEaseDriver();
    driver->ParseForSeek(state, 2, self, state.GetU32(7, RKEase::SMOOTH),
                         {{IdOf<KAMOColor>(ATTR_R_COL), self->r, 0.0},
                          {IdOf<KAMOColor>(ATTR_G_COL), self->g, 0.0},
                          {IdOf<KAMOColor>(ATTR_B_COL), self->b, 0.0},
                          {IdOf<KAMOColor>(ATTR_A_COL), self->a, 0.0}});
    driver->StartAndPush(state, length);
    return 1;
  }
  self->SetColor(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f), state.GetFloat(5, 0.0f));
  return 0;
}

// setColor(r = 0, g = 0, b = 0, a = 1): not clamped
int KAMOColor::_setColor(lua_State* L) {
  KAMO_LUA_SETUP(KAMOColor, "UNNNn")
  self->SetColor(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f), state.GetFloat(5, 1.0f));
  return 0;
}

// setParent(parent): the final colour is multiplied by the parent's; nil (or
// an object that is no colour, which is reported) clears the link
int KAMOColor::_setParent(lua_State* L) {
  KAMO_LUA_SETUP(KAMOColor, "Uu")
  self->SetParent(state.GetObject<KAMOColor>(2, true));
  return 0;
}
