#pragma once

#include <cstdint>

#include "sim/KAMONode.h"
#include "util/RKAffine3x4.h"

// The base of everything placed in the world: a node that owns the
// local-to-world matrix and its inverse. Subclasses build the matrix (the
// transform from its pivot, location, rotation and scale); the base offers
// them to native code, to linked nodes (TRANSFORM_TRAIT hands out a pointer to
// the local-to-world matrix, which is how children inherit a parent) and to
// scripts as read-only world attributes. It keeps the class name and class
// object of KAMONode: scripts meet it only through its subclasses.
class KAMOTransformBase : public virtual KAMONode {
 public:
  enum Attribute : uint32_t {
    ATTR_WORLD_X_LOC = 0,
    ATTR_WORLD_Y_LOC,
    ATTR_WORLD_Z_LOC,
    ATTR_WORLD_Z_ROT,
    ATTR_WORLD_X_SCL,
    ATTR_WORLD_Y_SCL,
    ATTR_WORLD_Z_SCL,
    TRANSFORM_TRAIT,
    TOTAL_ATTRIBUTES,
  };

  KAMOTransformBase();

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  bool HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) override;

  const RKAffine3x4& GetLocalToWorldMtx() const { return mLocalToWorldMtx; }
  // Made from the local-to-world matrix when first asked for after it
  // changed: most moved props are never hit-tested.
  const RKAffine3x4& GetWorldToLocalMtx() const;
  // The rotation about z of the model's x axis in the world, in degrees.
  float GetWorldRot() const;

 protected:
  // After every change of mLocalToWorldMtx.
  void InvalidateWorldToLocal() { mWorldToLocalStale = true; }

  RKAffine3x4 mLocalToWorldMtx;

 private:
  mutable RKAffine3x4 mWorldToLocalMtx;
  mutable bool mWorldToLocalStale = false;

 private:
  static int _getWorldDir(lua_State* L);
  static int _getWorldLoc(lua_State* L);
  static int _getWorldRot(lua_State* L);
  static int _getWorldScl(lua_State* L);
};
