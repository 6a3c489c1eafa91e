#pragma once

#include <cstdint>

#include "deck/KAMODeck.h"
#include "script/KAMORetainedPtr.h"

class KAMOIndexBuffer;
class KAMOVertexBuffer;

// A single-item deck that draws a script-built vertex buffer in one draw
// call, through an index buffer when it has one, as the chosen primitive,
// with the deck's texture and the built-in mesh shader (transformed on the
// GPU, tinted by the pen colour). Every item is the same drawing; its bounds
// are the ones the vertex buffer's bless computed.
//
// A mesh draws nothing without a vertex buffer holding whole vertices, with
// a primitive type that is not one of its constants, or with indices that
// name a vertex the vertex buffer does not hold.
class KAMOMesh : public KAMODeck {
  KAMO_LUA_FACTORY_CLASS(KAMOMesh)

 public:
  KAMOMesh();
  ~KAMOMesh() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  RKBox CalcOverallBounds() override { return GetItemBounds(0); }
  void DrawItem(uint32_t item, float xOff, float yOff, float zOff, float xScale, float yScale, float zScale) override;
  RKBox GetItemBounds(uint32_t item) override;

  void SetIndexBuffer(KAMOIndexBuffer* indices);
  // Marks the deck's bounds stale.
  void SetVertexBuffer(KAMOVertexBuffer* vertices);
  void SetPenWidth(float width) { penWidth_ = width; }
  void SetPointSize(float size) { pointSize_ = size; }
  void SetPrimType(uint32_t primType) { primType_ = primType; }
  KAMOIndexBuffer* GetIndexBuffer() const { return indexBuffer_.Get(); }
  KAMOVertexBuffer* GetVertexBuffer() const { return vertexBuffer_.Get(); }
  float GetPenWidth() const { return penWidth_; }
  float GetPointSize() const { return pointSize_; }
  uint32_t GetPrimType() const { return primType_; }

 private:
  // The draw call itself, once the vertices are bound; false when the mesh
  // cannot be drawn.
  bool DrawBound(uint32_t vertexCount);

  static int _setIndexBuffer(lua_State* L);
  static int _setPenWidth(lua_State* L);
  static int _setPointSize(lua_State* L);
  static int _setPrimType(lua_State* L);
  static int _setVertexBuffer(lua_State* L);

  KAMORetainedPtr<KAMOIndexBuffer> indexBuffer_;
  KAMORetainedPtr<KAMOVertexBuffer> vertexBuffer_;
  uint32_t primType_ = 0;
  float penWidth_ = 1.0f;
  // Kept for scripts; points are drawn at one size.
  float pointSize_ = 1.0f;
};
