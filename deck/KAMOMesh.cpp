/*
 * Draws a mesh deck and exposes its setters to scripts. DrawItem checks the device context, the
 * vertex buffer, its format and the primitive type, binds the vertices, sets matrix modes, texture
 * and pen width, then hands the draw itself to DrawBound. DrawBound chooses between an array draw
 * and an indexed draw. The bounds of every item come from the vertex buffer, which is why changing
 * it marks the deck's bounds dirty.
 */
#include "deck/KAMOMesh.h"

#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOIndexBuffer.h"
#include "gfx/KAMOShaderMgr.h"
#include "gfx/KAMOVertexBuffer.h"
#include "gfx/KAMOVertexFormat.h"
#include "gfx/KAMOVertexFormatMgr.h"
#include "gfx/RGL.h"

namespace {

// The same table is published to scripts in RegisterClassTable, so an entry added here becomes
// both drawable and a script constant.
constexpr uint32_t kPrimTypes[] = {RGL_POINTS,     RGL_LINES,        RGL_TRIANGLES,     RGL_LINE_LOOP,
                                   RGL_LINE_STRIP, RGL_TRIANGLE_FAN, RGL_TRIANGLE_STRIP};

bool isPrimType(uint32_t primType) {
  for (uint32_t known : kPrimTypes) {
    if (primType == known) return true;
  }
  return false;
}

}  // namespace

KAMOMesh::KAMOMesh() {
  SetDefaultShaderId(KAMOShaderMgr::MESH_SHADER);
  SetQueryMask(1);
}

// Both retained buffers are cleared through Set with this object as owner, the same call the
// setters use.
KAMOMesh::~KAMOMesh() {
  indexBuffer_.Set(*this, nullptr);
  vertexBuffer_.Set(*this, nullptr);
}

void KAMOMesh::SetIndexBuffer(KAMOIndexBuffer* indices) { indexBuffer_.Set(*this, indices); }

void KAMOMesh::SetVertexBuffer(KAMOVertexBuffer* vertices) {
  vertexBuffer_.Set(*this, vertices);
  SetBoundsDirty();
}

// Item, offsets and scales are ignored: every item draws the same mesh.
void KAMOMesh::DrawItem(uint32_t, float, float, float, float, float, float) {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  KAMOVertexBuffer* vertices = vertexBuffer_.Get();
  if (!device || !device->HasContext() || !vertices || !vertices->IsValid()) return;
  if (!vertices->GetFormat()->IsDrawable() || !isPrimType(primType_)) return;
  if (!vertices->Bind()) return;
  device->SetVertexMtxMode(KAMOGfxDevice::MODEL, KAMOGfxDevice::MODEL);
  device->SetUVMtxMode(KAMOGfxDevice::UV_MODEL, KAMOGfxDevice::UV_TEXTURE);
  KAMOGfxState::ApplyIfSet(GetTexture());
  device->SetPenWidth(penWidth_);
  // The draw counter grows only when DrawBound reports that a draw was actually issued.
  if (DrawBound(vertices->GetVertexCount())) device->CountDrawCall();
  // The batch draws from its own vertices again: the device keeps no
  // pointer into the vertex buffer.
  device->SetVertexPreset(KAMOVertexFormatMgr::XYZWUVC);
}

// Example: indices uploaded with a highest index of 4 over 4 vertices fail the check (4 < 4 is
// false), so nothing is drawn, but the element buffer is still unbound.
bool KAMOMesh::DrawBound(uint32_t vertexCount) {
  KAMOIndexBuffer* indices = indexBuffer_.Get();
  if (!indices) {
    if (vertexCount == 0) return false;
    rglDrawArrays(primType_, 0, static_cast<int32_t>(vertexCount));
    return true;
  }
  if (!indices->Bind()) return false;
  // Indices beyond the vertices would make GL read past the vertex bytes.
  bool drawable = indices->GetUploadedCount() != 0 && indices->GetUploadedMaxIndex() < vertexCount;
  if (drawable) {
    rglDrawElements(primType_, static_cast<int32_t>(indices->GetUploadedCount()), RGL_ATTR_UNSIGNED_SHORT, nullptr);
  }
  // Other drawers hand GL their indices from memory, which a bound element
  // buffer would turn into offsets.
  rglBindBuffer(RGL_ELEMENT_ARRAY_BUFFER, 0);
  return drawable;
}

// Without a vertex buffer the bounds are an empty box at the origin.
RKBox KAMOMesh::GetItemBounds(uint32_t) {
  if (KAMOVertexBuffer* vertices = vertexBuffer_.Get()) return vertices->GetBounds();
  RKBox box;
  box.Init(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  return box;
}

// --- Script methods ---

void KAMOMesh::RegisterClassTable(KAMOLuaState& state) {
  KAMODeck::RegisterClassTable(state);
  rglSetScriptConstants(state, kPrimTypes, sizeof kPrimTypes / sizeof kPrimTypes[0]);
}

void KAMOMesh::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMODeck::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"setIndexBuffer", &_setIndexBuffer}, {"setPenWidth", &_setPenWidth},         {"setPointSize", &_setPointSize},
      {"setPrimType", &_setPrimType},       {"setVertexBuffer", &_setVertexBuffer}, {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// setIndexBuffer(indexBuffer or nil): an object of another class is
// reported and removes the index buffer
int KAMOMesh::_setIndexBuffer(lua_State* L) {
  KAMO_LUA_SETUP(KAMOMesh, "U")
  self->SetIndexBuffer(state.GetObject<KAMOIndexBuffer>(2, !lua_isnoneornil(L, 2)));
  return 0;
}

// setPenWidth(width = 1): line width
int KAMOMesh::_setPenWidth(lua_State* L) {
  KAMO_LUA_SETUP(KAMOMesh, "UN")
  self->SetPenWidth(state.GetFloat(2, 1.0f));
  return 0;
}

// setPointSize(size = 1)
int KAMOMesh::_setPointSize(lua_State* L) {
  KAMO_LUA_SETUP(KAMOMesh, "UN")
  self->SetPointSize(state.GetFloat(2, 1.0f));
  return 0;
}

// setPrimType(type = 0): one of the class's primitive constants
int KAMOMesh::_setPrimType(lua_State* L) {
  KAMO_LUA_SETUP(KAMOMesh, "UN")
  self->SetPrimType(state.GetU32(2, 0));
  // A value outside kPrimTypes is stored as given, and DrawItem then skips drawing.
  return 0;
}

// setVertexBuffer(vertexBuffer or nil)
int KAMOMesh::_setVertexBuffer(lua_State* L) {
  KAMO_LUA_SETUP(KAMOMesh, "U")
  self->SetVertexBuffer(state.GetObject<KAMOVertexBuffer>(2, !lua_isnoneornil(L, 2)));
  return 0;
}
