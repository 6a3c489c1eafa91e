#pragma once

#include <cstdint>

#include "scene/KAMOTransformBase.h"
#include "util/RKMetaVec.h"

class KAMODeserializer;
class KAMOSerializer;

// The placeable node of the scene: pivot, location, rotation (degrees), scale
// and shear kept apart and built into the matrices in the node update, so a
// render draws what the last simulation step built. A transform can inherit a
// parent's whole transform (INHERIT_TRANSFORM) or only the parent's effect on
// its location (INHERIT_LOC), by linking either to the parent's
// TRANSFORM_TRAIT. A model point p reaches the world as
//   parent(R·S·Shear·(p - pivot) + loc)   with INHERIT_TRANSFORM,
//   R·S·Shear·(p - pivot) + parent(loc)   with INHERIT_LOC.
// The move… and seek… methods change the values at once, or over time
// through an ease driver.
class KAMOTransform : public KAMOTransformBase {
  KAMO_LUA_FACTORY_CLASS(KAMOTransform)

 public:
  enum Attribute : uint32_t {
    ATTR_X_PIV = 0,
    ATTR_Y_PIV,
    ATTR_Z_PIV,
    ATTR_X_LOC,
    ATTR_Y_LOC,
    ATTR_Z_LOC,
    ATTR_X_ROT,
    ATTR_Y_ROT,
    ATTR_Z_ROT,
    ATTR_X_SCL,
    ATTR_Y_SCL,
    ATTR_Z_SCL,
    ATTR_ROTATE_QUAT,
    ATTR_TRANSLATE,
    INHERIT_LOC,
    INHERIT_TRANSFORM,
    TOTAL_ATTRIBUTES,
  };

  KAMOTransform();

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  bool HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) override;
  void SerializeState(KAMOLuaState& state, KAMOSerializer& serializer) override;
  void DeserializeState(KAMOLuaState& state, KAMODeserializer& deserializer) override;

  const RKMetaVec3D<float>& GetPiv() const { return mPiv; }
  const RKMetaVec3D<float>& GetLoc() const { return mLoc; }
  const RKMetaVec3D<float>& GetRot() const { return mRot; }
  const RKMetaVec3D<float>& GetScl() const { return mScale; }
  // The setters schedule the node; the matrices follow in its update.
  void SetPiv(float x, float y, float z);
  void SetLoc(float x, float y, float z);
  void SetRot(float x, float y, float z);
  void SetScl(float x, float y, float z);
  // Shear factors of one axis; they take effect with the next rebuild.
  void SetShear(uint32_t axis, float a, float b);
  // Links INHERIT_TRANSFORM to the parent's matrix; null clears the link.
  void SetParent(KAMOTransformBase* parent);

  void BuildTransforms();
  // The local-to-world matrix with its linear part turned by a billboard
  // matrix about the pivot, which keeps its place in the world.
  void GetLocalToWorldBillboard(RKAffine3x4& out, const RKAffine3x4& billboard) const;

 protected:
  void OnRecompute() override { BuildTransforms(); }

 private:
  float* Field(uint32_t index);

  static int _addLoc(lua_State* L);
  static int _addPiv(lua_State* L);
  static int _addRot(lua_State* L);
  static int _addScl(lua_State* L);
  static int _getLoc(lua_State* L);
  static int _getPiv(lua_State* L);
  static int _getRot(lua_State* L);
  static int _getScl(lua_State* L);
  static int _modelToWorld(lua_State* L);
  static int _move(lua_State* L);
  static int _moveLoc(lua_State* L);
  static int _movePiv(lua_State* L);
  static int _moveRot(lua_State* L);
  static int _moveScl(lua_State* L);
  static int _seek(lua_State* L);
  static int _seekLoc(lua_State* L);
  static int _seekPiv(lua_State* L);
  static int _seekRot(lua_State* L);
  static int _seekScl(lua_State* L);
  static int _setLoc(lua_State* L);
  static int _setParent(lua_State* L);
  static int _setPiv(lua_State* L);
  static int _setRot(lua_State* L);
  static int _setScl(lua_State* L);
  static int _setShearByX(lua_State* L);
  static int _setShearByY(lua_State* L);
  static int _setShearByZ(lua_State* L);
  static int _worldToModel(lua_State* L);

  float mShear[6] = {0, 0, 0, 0, 0, 0};
  RKMetaVec3D<float> mPiv{0, 0, 0};
  RKMetaVec3D<float> mLoc{0, 0, 0};
  RKMetaVec3D<float> mScale{1, 1, 1};
  RKMetaVec3D<float> mRot{0, 0, 0};
};
