#pragma once

#include <cstdint>
#include <vector>

#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaObject.h"
#include "util/RKBox.h"

// One attribute of a vertex layout: a run of components of one type.
struct KAMOVertexAttribute {
  uint32_t index;  // GL vertex-attribute location
  uint32_t size;   // components
  uint32_t type;   // engine enum, RGL_ATTR_BYTE .. RGL_ATTR_UNSIGNED_SHORT
  bool normalized;
  uint32_t offset;  // bytes into the vertex
};

// The byte layout of one vertex: attributes declared in order, each placed
// after the last. Binding points each attribute's GL array at a block of
// vertex bytes. Scripts declare formats for meshes; the batch uses the two
// presets of KAMOVertexFormatMgr.
class KAMOVertexFormat : public virtual KAMOLuaObject {
  KAMO_LUA_FACTORY_CLASS(KAMOVertexFormat)

 public:
  enum Use : uint32_t { USE_COLOR = 0, USE_NORMAL = 1, USE_TEX_COORD = 2, USE_COORD = 3, USE_OTHER = 4 };
  static constexpr uint32_t NO_ATTRIBUTE = 0xFFFFFFFF;

  KAMOVertexFormat() = default;
  ~KAMOVertexFormat() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  void DeclareAttribute(uint32_t index, uint32_t type, uint32_t size, uint32_t use, bool normalized);
  // False for null data. Without a programmable pipeline, true and no GL call.
  bool Bind(const void* data) const;
  void Unbind() const;
  // The bounds of the coordinates in length bytes of vertices; false without
  // float coordinates of at least two components, or without a whole vertex.
  bool ComputeBounds(const void* data, uint32_t length, RKBox& out) const;

  // Every attribute has a type the vertex size counts and 1 to 4
  // components, so GL reads nothing beyond a vertex.
  bool IsDrawable() const;
  uint32_t GetVertexSize() const { return vertexSize_; }
  uint32_t GetAttributeCount() const { return static_cast<uint32_t>(attributes_.size()); }
  const KAMOVertexAttribute& GetAttribute(uint32_t i) const { return attributes_[i]; }
  uint32_t GetCoordAttribute() const { return coordAttribute_; }

  // Bytes per component; 0 for types a format cannot hold.
  static uint32_t ComponentSize(uint32_t type);

 private:
  static int _declareAttribute(lua_State* L);
  static int _declareColor(lua_State* L);
  static int _declareCoord(lua_State* L);
  static int _declareNormal(lua_State* L);
  static int _declareUV(lua_State* L);

  std::vector<KAMOVertexAttribute> attributes_;
  std::vector<uint32_t> uses_;
  uint32_t vertexSize_ = 0;
  uint32_t coordAttribute_ = NO_ATTRIBUTE;
};
