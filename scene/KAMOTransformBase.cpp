/*
 * Implements the script and native views of the world matrix that subclasses build. Registration
 * adds the world attribute ids and four world getters on top of KAMONode's. Attribute reads and
 * the getters all derive their values from mLocalToWorldMtx at the time of the call, so they show
 * whatever the last rebuild produced. The inverse matrix is only computed when GetWorldToLocalMtx
 * is called after InvalidateWorldToLocal has marked it stale.
 */
#include "scene/KAMOTransformBase.h"

#include <cmath>

#include "util/RKFloat.h"

using RKFloat::kRadToDeg;

namespace {

// Pushes three values in x, y, z order; each caller returns 3 to match.
void pushVector(KAMOLuaState& state, const RKMetaVec3D<float>& v) {
  state.PushFloat(v.x);
  state.PushFloat(v.y);
  state.PushFloat(v.z);
}

}  // namespace

// Both start as identity with the stale flag false, which holds because identity is its own
// inverse.
KAMOTransformBase::KAMOTransformBase() {
  mLocalToWorldMtx.Ident();
  mWorldToLocalMtx.Ident();
}

void KAMOTransformBase::RegisterClassTable(KAMOLuaState& state) {
  KAMONode::RegisterClassTable(state);
  state.SetFields({
      {"ATTR_WORLD_X_LOC", IdOf<KAMOTransformBase>(ATTR_WORLD_X_LOC)},
      {"ATTR_WORLD_Y_LOC", IdOf<KAMOTransformBase>(ATTR_WORLD_Y_LOC)},
      {"ATTR_WORLD_Z_LOC", IdOf<KAMOTransformBase>(ATTR_WORLD_Z_LOC)},
      {"ATTR_WORLD_Z_ROT", IdOf<KAMOTransformBase>(ATTR_WORLD_Z_ROT)},
      {"ATTR_WORLD_X_SCL", IdOf<KAMOTransformBase>(ATTR_WORLD_X_SCL)},
      {"ATTR_WORLD_Y_SCL", IdOf<KAMOTransformBase>(ATTR_WORLD_Y_SCL)},
      {"ATTR_WORLD_Z_SCL", IdOf<KAMOTransformBase>(ATTR_WORLD_Z_SCL)},
      {"TRANSFORM_TRAIT", IdOf<KAMOTransformBase>(TRANSFORM_TRAIT)},
  });
}

void KAMOTransformBase::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMONode::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getWorldDir", &_getWorldDir},
      {"getWorldLoc", &_getWorldLoc},
      {"getWorldRot", &_getWorldRot},
      {"getWorldScl", &_getWorldScl},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

const RKAffine3x4& KAMOTransformBase::GetWorldToLocalMtx() const {
  // The flag is set by InvalidateWorldToLocal, so subclasses must call it after each rebuild or
  // this returns an outdated inverse.
  if (mWorldToLocalStale) {
    // A singular matrix has no inverse: the world-to-local matrix becomes a copy.
    mWorldToLocalMtx.Inverse(mLocalToWorldMtx);
    mWorldToLocalStale = false;
  }
  return mWorldToLocalMtx;
}

float KAMOTransformBase::GetWorldRot() const {
  const float* m = mLocalToWorldMtx.m;
  // The angle of the matrix's first column in the x-y plane: a 90 degree turn gives m[0] = 0 and
  // m[1] = 1, so atan2(1, 0) is pi/2, which becomes 90.
  return static_cast<float>(std::atan2(static_cast<double>(m[1]), static_cast<double>(m[0])) * kRadToDeg);
}

// The world attributes are read-only views of the matrix: a SET or ADD is
// answered but changes nothing.
bool KAMOTransformBase::HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) {
  uint32_t index = KAMOAttrOp::IndexOf(attrId);
  // Ids of other classes, or indices past the table, return false so the caller can offer the id
  // elsewhere.
  if (!KAMOAttrOp::BelongsTo(attrId, KAMOTypeID<KAMOTransformBase>::GetID()) || index >= TOTAL_ATTRIBUTES) {
    return false;
  }
  if (index == TRANSFORM_TRAIT) {
    // Linked children receive a pointer to this matrix, so they follow its later rebuilds without
    // being linked again.
    op.Apply<const RKAffine3x4*>(&mLocalToWorldMtx, opCode, KAMOAttrOp::ATTR_READ);
    return true;
  }
  const float* m = mLocalToWorldMtx.m;
  RKMetaVec3D<float> stretch;
  mLocalToWorldMtx.GetStretch(stretch);
  float value = 0.0f;
  switch (index) {
    case ATTR_WORLD_X_LOC:
      // Elements 9 to 11 are the translation column.
      value = m[9];
      break;
    case ATTR_WORLD_Y_LOC:
      value = m[10];
      break;
    case ATTR_WORLD_Z_LOC:
      value = m[11];
      break;
    case ATTR_WORLD_Z_ROT:
      value = GetWorldRot();
      break;
    case ATTR_WORLD_X_SCL:
      value = stretch.x;
      break;
    case ATTR_WORLD_Y_SCL:
      value = stretch.y;
      break;
    // Only ATTR_WORLD_Z_SCL can reach here, since TRANSFORM_TRAIT and out-of-range indices
    // returned earlier.
    default:
      value = stretch.z;
      break;
  }
  op.Apply(value, opCode, KAMOAttrOp::ATTR_READ);
  return true;
}

// getWorldDir() -> x, y, z: the model's x axis in the world, of length 1
int KAMOTransformBase::_getWorldDir(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransformBase, "U")
  RKMetaVec3D<float> heading;
  self->GetLocalToWorldMtx().GetHeading(heading);
  pushVector(state, heading);
  return 3;
}

// getWorldLoc() -> x, y, z
int KAMOTransformBase::_getWorldLoc(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransformBase, "U")
  RKMetaVec3D<float> location;
  self->GetLocalToWorldMtx().GetTranslation(location);
  pushVector(state, location);
  return 3;
}

// getWorldRot() -> degrees about z
int KAMOTransformBase::_getWorldRot(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransformBase, "U")
  state.PushFloat(self->GetWorldRot());
  return 1;
}

// getWorldScl() -> x, y, z: the lengths of the model's axes in the world
int KAMOTransformBase::_getWorldScl(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransformBase, "U")
  RKMetaVec3D<float> stretch;
  self->GetLocalToWorldMtx().GetStretch(stretch);
  pushVector(state, stretch);
  return 3;
}
