/*
 * Describes one vertex's byte layout as a list of attributes and feeds it to GL. DeclareAttribute
 * places each attribute at the running vertex size, so declaration order fixes the byte order.
 * Bind and Unbind walk that list to point and enable, then disable, GL attribute arrays; they do
 * nothing when the device is not programmable. ComputeBounds reads back the float coordinates of
 * the attribute last declared as USE_COORD. The script methods only fill in default arguments and
 * a use, then call DeclareAttribute.
 */
#include "gfx/KAMOVertexFormat.h"

#include <cstring>

#include "gfx/KAMOGfxDevice.h"
#include "gfx/RGL.h"

// Sizes for types a format can hold. A 0 result lets DeclareAttribute add nothing to the vertex
// size and makes IsDrawable refuse the format.
uint32_t KAMOVertexFormat::ComponentSize(uint32_t type) {
  switch (type) {
    case RGL_ATTR_BYTE:
    case RGL_ATTR_UNSIGNED_BYTE:
      return 1;
    case RGL_ATTR_SHORT:
    case RGL_ATTR_UNSIGNED_SHORT:
      return 2;
    case RGL_ATTR_FLOAT:
      return 4;
    default:
      return 0;
  }
}

// A device that still holds this format as its vertex source is told to drop it before the format
// goes away.
KAMOVertexFormat::~KAMOVertexFormat() {
  if (KAMOGfxDevice* device = KAMOGfxDevice::Get()) device->ForgetVertexFormat(this);
}

// The new attribute's offset is the vertex size before it is added. For example, four floats at
// offset 0 make the size 16, and four unsigned bytes then land at offset 16, giving 20. If several
// attributes are declared USE_COORD, the last one is used for bounds.
void KAMOVertexFormat::DeclareAttribute(uint32_t index, uint32_t type, uint32_t size, uint32_t use, bool normalized) {
  if (use == USE_COORD) coordAttribute_ = static_cast<uint32_t>(attributes_.size());
  attributes_.push_back(KAMOVertexAttribute{index, size, type, normalized, vertexSize_});
  uses_.push_back(use);
  vertexSize_ += ComponentSize(type) * size;
}

bool KAMOVertexFormat::IsDrawable() const {
  if (attributes_.empty()) return false;
  for (const KAMOVertexAttribute& a : attributes_) {
    // Checking 1 to 4 components and a known type keeps every GL read inside the stride that
    // vertexSize_ describes.
    if (ComponentSize(a.type) == 0 || a.size < 1 || a.size > 4) return false;
  }
  return true;
}

namespace {
bool programmable() {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  return device && device->IsProgrammable();
}
}  // namespace

bool KAMOVertexFormat::Bind(const void* data) const {
  if (!data) return false;
  // Without a programmable pipeline there are no attribute arrays to set, so the call counts as a
  // success.
  if (!programmable()) return true;
  for (const KAMOVertexAttribute& a : attributes_) {
    // The stride is the whole vertex size, so each attribute repeats once per vertex, starting at
    // data plus its offset.
    rglVertexAttribPointer(a.index, static_cast<int32_t>(a.size), a.type, a.normalized,
                           static_cast<int32_t>(vertexSize_), static_cast<const uint8_t*>(data) + a.offset);
    rglEnableVertexAttribArray(a.index);
  }
  return true;
}

void KAMOVertexFormat::Unbind() const {
  if (!programmable()) return;
  for (const KAMOVertexAttribute& a : attributes_) rglDisableVertexAttribArray(a.index);
}

bool KAMOVertexFormat::ComputeBounds(const void* data, uint32_t length, RKBox& out) const {
  // Only whole vertices count. With 20-byte vertices and a length of 45, two vertices are read and
  // the last 5 bytes are ignored.
  if (!data || vertexSize_ == 0 || length / vertexSize_ == 0) return false;
  if (coordAttribute_ == NO_ATTRIBUTE) return false;
  const KAMOVertexAttribute& coord = attributes_[coordAttribute_];
  if (coord.type != RGL_ATTR_FLOAT || coord.size < 2) return false;

  auto pointAt = [&](uint32_t vertex) {
    float xyz[3] = {0.0f, 0.0f, 0.0f};
    const uint8_t* at = static_cast<const uint8_t*>(data) + vertex * vertexSize_ + coord.offset;
    // A two-component coordinate copies only x and y, so z stays 0 for every point.
    std::memcpy(xyz, at, sizeof(float) * (coord.size >= 3 ? 3 : 2));
    RKMetaVec3D<float> p;
    p.Init(xyz[0], xyz[1], xyz[2]);
    return p;
  };
  out.Init(pointAt(0));
  // The box starts as the first point alone, padded by 1e-7, and then grows to take in each later
  // vertex.
  out.Pad(1e-7f);
  for (uint32_t v = 1, count = length / vertexSize_; v < count; ++v) out.Grow(pointAt(v));
  return true;
}

void KAMOVertexFormat::RegisterClassTable(KAMOLuaState& state) {
  static const uint32_t types[] = {RGL_ATTR_BYTE, RGL_ATTR_FLOAT, RGL_ATTR_SHORT, RGL_ATTR_UNSIGNED_BYTE,
                                   RGL_ATTR_UNSIGNED_SHORT};
  // Scripts receive the attribute types as class constants, named after the GL constants they map
  // to, with engine enum values.
  rglSetScriptConstants(state, types, sizeof types / sizeof types[0]);
}

void KAMOVertexFormat::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"declareAttribute", &_declareAttribute}, {"declareColor", &_declareColor}, {"declareCoord", &_declareCoord},
      {"declareNormal", &_declareNormal},       {"declareUV", &_declareUV},       {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

namespace {
// Scripts count attribute locations from 1.
uint32_t locationAt(KAMOLuaState& state, int index) { return state.GetU32(index, 1) - 1; }
}  // namespace

// declareAttribute(index = 1, type = 0, size = 0, normalized = false); here and
// below, arguments that are not numbers take their defaults
int KAMOVertexFormat::_declareAttribute(lua_State* L) {
  KAMO_LUA_SETUP(KAMOVertexFormat, "U")
  self->DeclareAttribute(locationAt(state, 2), state.GetU32(3, 0), state.GetU32(4, 0), USE_OTHER,
                         state.GetBoolean(5, false));
  return 0;
}

// declareColor(index = 1, type = 0): four normalised components
int KAMOVertexFormat::_declareColor(lua_State* L) {
  KAMO_LUA_SETUP(KAMOVertexFormat, "U")
  self->DeclareAttribute(locationAt(state, 2), state.GetU32(3, 0), 4, USE_COLOR, true);
  return 0;
}

// declareCoord(index = 1, type = 0, size = 0): the coordinates
int KAMOVertexFormat::_declareCoord(lua_State* L) {
  KAMO_LUA_SETUP(KAMOVertexFormat, "U")
  self->DeclareAttribute(locationAt(state, 2), state.GetU32(3, 0), state.GetU32(4, 0), USE_COORD, false);
  return 0;
}

// declareNormal(index = 1, type = 0): three components
int KAMOVertexFormat::_declareNormal(lua_State* L) {
  KAMO_LUA_SETUP(KAMOVertexFormat, "U")
  self->DeclareAttribute(locationAt(state, 2), state.GetU32(3, 0), 3, USE_NORMAL, false);
  return 0;
}

// declareUV(index = 1, type = 0, size = 0)
int KAMOVertexFormat::_declareUV(lua_State* L) {
  KAMO_LUA_SETUP(KAMOVertexFormat, "U")
  self->DeclareAttribute(locationAt(state, 2), state.GetU32(3, 0), state.GetU32(4, 0), USE_TEX_COORD, false);
  return 0;
}
