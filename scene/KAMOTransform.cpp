// The transform node: location, rotation, scale, pivot and shear as
// attributes, parents, moves and seeks, then the script functions.
#include "scene/KAMOTransform.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "script/KAMODeserializer.h"
#include "script/KAMOSerializer.h"
#include "sim/KAMOEaseDriver.h"
#include "util/RKEase.h"
#include "util/RKFloat.h"

using RKFloat::kDegToRad;

namespace {

// Whether every shear factor is +0: the shear is the identity, with the
// very zeros the general product multiplies by.
bool noShear(const float (&shear)[6]) {
  uint32_t bits[6];
  std::memcpy(bits, shear, sizeof bits);
  return (bits[0] | bits[1] | bits[2] | bits[3] | bits[4] | bits[5]) == 0;
}

// The product of the identity shear and m, to the bit as RKAffine3x4's
// general product gives it (a factor times 1 is the factor; zeros keep the
// signs that sum gives them, which the angles read back depend on), without
// the work of the ones.
void multiplyByNoShear(RKAffine3x4& mtx) {
  float* m = mtx.m;
  for (int r = 0; r < 3; ++r) {
    float x = m[r];
    float y = m[3 + r];
    float z = m[6 + r];
    float x0 = x * 0.0f;
    float y0 = y * 0.0f;
    float z0 = z * 0.0f;
    m[r] = x + y0 + z0;
    m[3 + r] = x0 + y + z0;
    m[6 + r] = x0 + y0 + z;
    m[9 + r] = x0 + y0 + z0 + m[9 + r];
  }
}

// Degrees to radians through the single-precision value of pi / 180.

// The keys of the serialized state, with their defaults.
constexpr const char* kPivX = "mPiv.mX";
constexpr const char* kPivY = "mPiv.mY";
constexpr const char* kLocX = "mLoc.mX";
constexpr const char* kLocY = "mLoc.mY";
constexpr const char* kScaleX = "mScale.mX";
constexpr const char* kScaleY = "mScale.mY";
constexpr const char* kDegrees = "mDegrees";

void pushVec(KAMOLuaState& state, const RKMetaVec3D<float>& v) {
  state.PushFloat(v.x);
  state.PushFloat(v.y);
  state.PushFloat(v.z);
}

RKMetaVec3D<float> readVec(KAMOLuaState& state, int first, float x, float y, float z) {
  return {state.GetFloat(first, x), state.GetFloat(first + 1, y), state.GetFloat(first + 2, z)};
}

float& component(RKMetaVec3D<float>& v, uint32_t axis) {
  switch (axis) {
    case 0:
      return v.x;
    case 1:
      return v.y;
    default:
      return v.z;
  }
}

using Attribute = KAMOTransform::Attribute;

// Seek goals that are missing: 1 for scale, 0 for everything else.
double seekDefault(Attribute attribute) {
  return attribute >= KAMOTransform::ATTR_X_SCL && attribute <= KAMOTransform::ATTR_Z_SCL ? 1.0 : 0.0;
}

template <size_t N, size_t... I>
void parseLinks(KAMOEaseDriver& driver, KAMOLuaState& state, KAMOTransform& self, uint32_t mode,
                const Attribute (&attributes)[N], bool seek, std::index_sequence<I...>) {
  if (seek) {
    driver.ParseForSeek(
        state, 2, &self, mode,
        {KAMOEaseSeekArg{IdOf<KAMOTransform>(attributes[I]),
                         self.GetAttrValue(IdOf<KAMOTransform>(attributes[I]), 0.0f), seekDefault(attributes[I])}...});
  } else {
    driver.ParseForMove(state, 2, &self, mode, {KAMOEaseMoveArg{IdOf<KAMOTransform>(attributes[I]), 0.0}...});
  }
}

// The common body of the move… and seek… methods: the values are script
// arguments 2 to N + 1, then length and mode. A positive length starts an ease
// driver over the changes and returns it; otherwise the values are added
// (move) or set (seek) at once.
template <size_t N>
int moveOrSeek(KAMOLuaState& state, KAMOTransform& self, const Attribute (&attributes)[N], bool seek) {
  const int lengthAt = 2 + static_cast<int>(N);
  float length = state.GetFloat(lengthAt, 0.0f);
  if (0.0f < length) {
    auto* driver = new KAMOEaseDriver();
    parseLinks(*driver, state, self, state.GetU32(lengthAt + 1, RKEase::SMOOTH), attributes, seek,
               std::make_index_sequence<N>());
    driver->StartAndPush(state, length);
    return 1;
  }
  for (size_t i = 0; i < N; ++i) {
    KAMOAttrOp op;
    op.SetValue(state.GetFloat(2 + static_cast<int>(i), seek ? static_cast<float>(seekDefault(attributes[i])) : 0.0f));
    self.HandleAttrOp(IdOf<KAMOTransform>(attributes[i]), op, seek ? KAMOAttrOp::SET : KAMOAttrOp::ADD);
  }
  self.MarkDirty();
  return 0;
}

constexpr Attribute kLocAttrs[] = {KAMOTransform::ATTR_X_LOC, KAMOTransform::ATTR_Y_LOC, KAMOTransform::ATTR_Z_LOC};
constexpr Attribute kPivAttrs[] = {KAMOTransform::ATTR_X_PIV, KAMOTransform::ATTR_Y_PIV, KAMOTransform::ATTR_Z_PIV};
constexpr Attribute kRotAttrs[] = {KAMOTransform::ATTR_X_ROT, KAMOTransform::ATTR_Y_ROT, KAMOTransform::ATTR_Z_ROT};
constexpr Attribute kSclAttrs[] = {KAMOTransform::ATTR_X_SCL, KAMOTransform::ATTR_Y_SCL, KAMOTransform::ATTR_Z_SCL};
constexpr Attribute kAllAttrs[] = {
    KAMOTransform::ATTR_X_LOC, KAMOTransform::ATTR_Y_LOC, KAMOTransform::ATTR_Z_LOC,
    KAMOTransform::ATTR_X_ROT, KAMOTransform::ATTR_Y_ROT, KAMOTransform::ATTR_Z_ROT,
    KAMOTransform::ATTR_X_SCL, KAMOTransform::ATTR_Y_SCL, KAMOTransform::ATTR_Z_SCL,
};

// Signatures: the object, then optional numbers (three values, length, mode;
// or nine values, length, mode).
constexpr const char* kThreeValues = "Unnnnn";
constexpr const char* kNineValues = "Unnnnnnnnnnn";

}  // namespace

KAMOTransform::KAMOTransform() = default;

void KAMOTransform::RegisterClassTable(KAMOLuaState& state) {
  KAMOTransformBase::RegisterClassTable(state);
  state.SetFields({
      {"ATTR_X_PIV", IdOf<KAMOTransform>(ATTR_X_PIV)},
      {"ATTR_Y_PIV", IdOf<KAMOTransform>(ATTR_Y_PIV)},
      {"ATTR_Z_PIV", IdOf<KAMOTransform>(ATTR_Z_PIV)},
      {"ATTR_X_LOC", IdOf<KAMOTransform>(ATTR_X_LOC)},
      {"ATTR_Y_LOC", IdOf<KAMOTransform>(ATTR_Y_LOC)},
      {"ATTR_Z_LOC", IdOf<KAMOTransform>(ATTR_Z_LOC)},
      {"ATTR_X_ROT", IdOf<KAMOTransform>(ATTR_X_ROT)},
      {"ATTR_Y_ROT", IdOf<KAMOTransform>(ATTR_Y_ROT)},
      {"ATTR_Z_ROT", IdOf<KAMOTransform>(ATTR_Z_ROT)},
      {"ATTR_X_SCL", IdOf<KAMOTransform>(ATTR_X_SCL)},
      {"ATTR_Y_SCL", IdOf<KAMOTransform>(ATTR_Y_SCL)},
      {"ATTR_Z_SCL", IdOf<KAMOTransform>(ATTR_Z_SCL)},
      {"ATTR_ROTATE_QUAT", IdOf<KAMOTransform>(ATTR_ROTATE_QUAT)},
      {"ATTR_TRANSLATE", IdOf<KAMOTransform>(ATTR_TRANSLATE)},
      {"INHERIT_LOC", IdOf<KAMOTransform>(INHERIT_LOC)},
      {"INHERIT_TRANSFORM", IdOf<KAMOTransform>(INHERIT_TRANSFORM)},
  });
}

void KAMOTransform::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOTransformBase::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"addLoc", &_addLoc},
      {"addPiv", &_addPiv},
      {"addRot", &_addRot},
      {"addScl", &_addScl},
      {"getLoc", &_getLoc},
      {"getPiv", &_getPiv},
      {"getRot", &_getRot},
      {"getScl", &_getScl},
      {"modelToWorld", &_modelToWorld},
      {"move", &_move},
      {"moveLoc", &_moveLoc},
      {"movePiv", &_movePiv},
      {"moveRot", &_moveRot},
      {"moveScl", &_moveScl},
      {"seek", &_seek},
      {"seekLoc", &_seekLoc},
      {"setParent", &_setParent},
      {"seekPiv", &_seekPiv},
      {"seekRot", &_seekRot},
      {"seekScl", &_seekScl},
      {"setLoc", &_setLoc},
      {"setPiv", &_setPiv},
      {"setRot", &_setRot},
      {"setScl", &_setScl},
      {"setShearByX", &_setShearByX},
      {"setShearByY", &_setShearByY},
      {"setShearByZ", &_setShearByZ},
      {"worldToModel", &_worldToModel},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

float* KAMOTransform::Field(uint32_t index) {
  RKMetaVec3D<float>* groups[] = {&mPiv, &mLoc, &mRot, &mScale};
  return &component(*groups[index / 3], index % 3);
}

// Attribute ops change the fields only; whoever writes from outside the node
// update schedules the node (the ease driver does).
bool KAMOTransform::HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) {
  uint32_t index = KAMOAttrOp::IndexOf(attrId);
  if (!KAMOAttrOp::BelongsTo(attrId, KAMOTypeID<KAMOTransform>::GetID()) || index > ATTR_TRANSLATE) {
    return KAMOTransformBase::HandleAttrOp(attrId, op, opCode);
  }
  if (index <= ATTR_Z_SCL) {
    float* field = Field(index);
    *field = op.Apply(*field, opCode, KAMOAttrOp::ATTR_READ_WRITE);
    return true;
  }
  if (index == ATTR_TRANSLATE) {
    mLoc = op.Apply(mLoc, opCode, KAMOAttrOp::ATTR_READ_WRITE);
    return true;
  }
  // The rotation as a quaternion: written (and read for GET) through the
  // Euler angles, so a GET leaves the rotation in the Euler form it yields.
  if (opCode == KAMOAttrOp::CHECK) {
    op.Apply(0.0f, opCode, KAMOAttrOp::ATTR_READ_WRITE);
    return true;
  }
  RKQuaternion q;
  q.SetEuler(mRot.x, mRot.y, mRot.z);
  RKQuaternion r = op.Apply(q, opCode, KAMOAttrOp::ATTR_WRITE);
  r.GetEuler(mRot.x, mRot.y, mRot.z);
  return true;
}

void KAMOTransform::SetPiv(float x, float y, float z) {
  mPiv.Init(x, y, z);
  MarkDirty();
}

void KAMOTransform::SetLoc(float x, float y, float z) {
  mLoc.Init(x, y, z);
  MarkDirty();
}

void KAMOTransform::SetRot(float x, float y, float z) {
  mRot.Init(x, y, z);
  MarkDirty();
}

void KAMOTransform::SetScl(float x, float y, float z) {
  mScale.Init(x, y, z);
  MarkDirty();
}

void KAMOTransform::SetShear(uint32_t axis, float a, float b) {
  if (axis > 2) return;
  mShear[axis * 2] = a;
  mShear[axis * 2 + 1] = b;
}

void KAMOTransform::SetParent(KAMOTransformBase* parent) {
  // A transform is never its own parent: that would feed its matrix back
  // into itself at every update.
  if (parent == this) parent = nullptr;
  SetAttrLink(IdOf<KAMOTransform>(INHERIT_TRANSFORM), parent, IdOf<KAMOTransformBase>(TRANSFORM_TRAIT));
}

void KAMOTransform::BuildTransforms() {
  // Only the z rotation wraps; fmod keeps a NaN a NaN.
  if (mRot.z >= 360.0f) {
    mRot.z = std::fmod(mRot.z, 360.0f);
  } else if (mRot.z < 0.0f) {
    mRot.z = std::fmod(mRot.z, 360.0f) + 360.0f;
  }
  mLocalToWorldMtx.ScRoTr(mScale.x, mScale.y, mScale.z, mRot.x * kDegToRad, mRot.y * kDegToRad, mRot.z * kDegToRad,
                          mLoc.x, mLoc.y, mLoc.z);

  // The shear acts in model space, before scale and rotation; most
  // transforms have none.
  const float* s = mShear;
  if (noShear(mShear)) {
    multiplyByNoShear(mLocalToWorldMtx);
  } else {
    RKAffine3x4 shear;
    const float shearColumns[12] = {1, s[0], s[1], s[2], 1, s[3], s[4], s[5], 1, 0, 0, 0};
    for (int i = 0; i < 12; ++i) shear.m[i] = shearColumns[i];
    mLocalToWorldMtx.Multiply(shear, mLocalToWorldMtx);
  }

  if (const RKAffine3x4* parent = GetLinkedValue<const RKAffine3x4*>(IdOf<KAMOTransform>(INHERIT_TRANSFORM), nullptr)) {
    mLocalToWorldMtx.Multiply(mLocalToWorldMtx, *parent);
  } else if (const RKAffine3x4* parentOfLoc =
                 GetLinkedValue<const RKAffine3x4*>(IdOf<KAMOTransform>(INHERIT_LOC), nullptr)) {
    RKMetaVec3D<float> location = mLoc;
    parentOfLoc->Transform(location);
    mLocalToWorldMtx.m[9] = location.x;
    mLocalToWorldMtx.m[10] = location.y;
    mLocalToWorldMtx.m[11] = location.z;
  }

  if (mPiv.x != 0.0f || mPiv.y != 0.0f || mPiv.z != 0.0f) {
    RKAffine3x4 pivot;
    pivot.Ident();
    pivot.m[9] = -mPiv.x;
    pivot.m[10] = -mPiv.y;
    pivot.m[11] = -mPiv.z;
    mLocalToWorldMtx.Multiply(pivot, mLocalToWorldMtx);
  }

  InvalidateWorldToLocal();
}

void KAMOTransform::GetLocalToWorldBillboard(RKAffine3x4& out, const RKAffine3x4& billboard) const {
  out.Init(mLocalToWorldMtx);
  RKMetaVec3D<float> translation;
  out.GetTranslation(translation);
  out.m[9] = out.m[10] = out.m[11] = 0.0f;

  RKMetaVec3D<float> pivotInWorld = mPiv;
  out.Transform(pivotInWorld);
  pivotInWorld.Add(translation);

  out.Multiply(out, billboard);
  RKMetaVec3D<float> turnedPivot = mPiv;
  out.Transform(turnedPivot);
  out.m[9] = pivotInWorld.x - turnedPivot.x;
  out.m[10] = pivotInWorld.y - turnedPivot.y;
  out.m[11] = pivotInWorld.z - turnedPivot.z;
}

void KAMOTransform::SerializeState(KAMOLuaState& state, KAMOSerializer&) {
  if (!lua_istable(state, -1)) return;
  state.SetFields({
      {kPivX, mPiv.x},
      {kPivY, mPiv.y},
      {kLocX, mLoc.x},
      {kLocY, mLoc.y},
      {kScaleX, mScale.x},
      {kScaleY, mScale.y},
      {kDegrees, mRot.z},
  });
}

// Values that are missing or not numbers read as their defaults. The node is
// not scheduled: the values show with the next rebuild.
void KAMOTransform::DeserializeState(KAMOLuaState& state, KAMODeserializer&) {
  if (!lua_istable(state, -1)) return;
  mPiv.x = static_cast<float>(state.GetFieldDouble(-1, kPivX, 0.0));
  mPiv.y = static_cast<float>(state.GetFieldDouble(-1, kPivY, 0.0));
  mLoc.x = static_cast<float>(state.GetFieldDouble(-1, kLocX, 0.0));
  mLoc.y = static_cast<float>(state.GetFieldDouble(-1, kLocY, 0.0));
  mScale.x = static_cast<float>(state.GetFieldDouble(-1, kScaleX, 1.0));
  mScale.y = static_cast<float>(state.GetFieldDouble(-1, kScaleY, 1.0));
  mRot.z = static_cast<float>(state.GetFieldDouble(-1, kDegrees, 0.0));
}

// addLoc(dx = 0, dy = 0, dz = 0)
int KAMOTransform::_addLoc(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, "Unnn")
  RKMetaVec3D<float> location = self->GetLoc();
  location.Add(readVec(state, 2, 0.0f, 0.0f, 0.0f));
  self->SetLoc(location.x, location.y, location.z);
  return 0;
}

// addPiv(dx = 0, dy = 0, dz = 0)
int KAMOTransform::_addPiv(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, "Unnn")
  RKMetaVec3D<float> pivot = self->GetPiv();
  pivot.Add(readVec(state, 2, 0.0f, 0.0f, 0.0f));
  self->SetPiv(pivot.x, pivot.y, pivot.z);
  return 0;
}

// addRot(dx = 0, dy = 0, dz = 0): degrees
int KAMOTransform::_addRot(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, "Unnn")
  RKMetaVec3D<float> rotation = self->GetRot();
  rotation.Add(readVec(state, 2, 0.0f, 0.0f, 0.0f));
  self->SetRot(rotation.x, rotation.y, rotation.z);
  return 0;
}

// addScl(dx = 0, dy = dx, dz = 0)
int KAMOTransform::_addScl(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, "Unnn")
  float dx = state.GetFloat(2, 0.0f);
  RKMetaVec3D<float> scale = self->GetScl();
  scale.Add(readVec(state, 2, dx, dx, 0.0f));
  self->SetScl(scale.x, scale.y, scale.z);
  return 0;
}

// getLoc() -> x, y, z
int KAMOTransform::_getLoc(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, "U")
  pushVec(state, self->GetLoc());
  return 3;
}

// getPiv() -> x, y, z
int KAMOTransform::_getPiv(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, "U")
  pushVec(state, self->GetPiv());
  return 3;
}

// getRot() -> x, y, z: degrees, as set until the next update wraps z
int KAMOTransform::_getRot(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, "U")
  pushVec(state, self->GetRot());
  return 3;
}

// getScl() -> x, y, z
int KAMOTransform::_getScl(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, "U")
  pushVec(state, self->GetScl());
  return 3;
}

// modelToWorld(x = 0, y = 0, z = 0) -> x, y, z: through the matrix as last built
int KAMOTransform::_modelToWorld(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, "Unnn")
  RKMetaVec3D<float> point = readVec(state, 2, 0.0f, 0.0f, 0.0f);
  self->GetLocalToWorldMtx().Transform(point);
  pushVec(state, point);
  return 3;
}

// move(xLoc, yLoc, zLoc, xRot, yRot, zRot, xScl, yScl, zScl, length = 0, mode = SMOOTH)
// -> the ease driver when length > 0; each change defaults to 0
int KAMOTransform::_move(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, kNineValues)
  return moveOrSeek(state, *self, kAllAttrs, false);
}

// moveLoc(dx, dy, dz, length = 0, mode = SMOOTH) -> the ease driver when length > 0
int KAMOTransform::_moveLoc(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, kThreeValues)
  return moveOrSeek(state, *self, kLocAttrs, false);
}

// movePiv(dx, dy, dz, length = 0, mode = SMOOTH) -> the ease driver when length > 0
int KAMOTransform::_movePiv(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, kThreeValues)
  return moveOrSeek(state, *self, kPivAttrs, false);
}

// moveRot(dx, dy, dz, length = 0, mode = SMOOTH) -> the ease driver when length > 0; degrees
int KAMOTransform::_moveRot(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, kThreeValues)
  return moveOrSeek(state, *self, kRotAttrs, false);
}

// moveScl(dx, dy, dz, length = 0, mode = SMOOTH) -> the ease driver when length > 0
int KAMOTransform::_moveScl(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, kThreeValues)
  return moveOrSeek(state, *self, kSclAttrs, false);
}

// seek(xLoc, yLoc, zLoc, xRot, yRot, zRot, xScl, yScl, zScl, length = 0, mode = SMOOTH)
// -> the ease driver when length > 0; missing goals are 0, scale goals 1
int KAMOTransform::_seek(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, kNineValues)
  return moveOrSeek(state, *self, kAllAttrs, true);
}

// seekLoc(x, y, z, length = 0, mode = SMOOTH) -> the ease driver when length > 0
int KAMOTransform::_seekLoc(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, kThreeValues)
  return moveOrSeek(state, *self, kLocAttrs, true);
}

// seekPiv(x, y, z, length = 0, mode = SMOOTH) -> the ease driver when length > 0
int KAMOTransform::_seekPiv(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, kThreeValues)
  return moveOrSeek(state, *self, kPivAttrs, true);
}

// seekRot(x, y, z, length = 0, mode = SMOOTH) -> the ease driver when length > 0; degrees
int KAMOTransform::_seekRot(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, kThreeValues)
  return moveOrSeek(state, *self, kRotAttrs, true);
}

// seekScl(x = 1, y = 1, z = 1, length = 0, mode = SMOOTH) -> the ease driver when length > 0
int KAMOTransform::_seekScl(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, kThreeValues)
  return moveOrSeek(state, *self, kSclAttrs, true);
}

// setLoc(x = 0, y = 0, z = 0)
int KAMOTransform::_setLoc(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, "Unnn")
  RKMetaVec3D<float> v = readVec(state, 2, 0.0f, 0.0f, 0.0f);
  self->SetLoc(v.x, v.y, v.z);
  return 0;
}

// setParent(parent): inherits the parent's whole transform; nil (or an object
// that is no transform, which is reported) clears the link
int KAMOTransform::_setParent(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, "Uu")
  self->SetParent(state.GetObject<KAMOTransformBase>(2, true));
  return 0;
}

// setPiv(x = 0, y = 0, z = 0)
int KAMOTransform::_setPiv(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, "Unnn")
  RKMetaVec3D<float> v = readVec(state, 2, 0.0f, 0.0f, 0.0f);
  self->SetPiv(v.x, v.y, v.z);
  return 0;
}

// setRot(x = 0, y = 0, z = 0): degrees
int KAMOTransform::_setRot(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, "Unnn")
  RKMetaVec3D<float> v = readVec(state, 2, 0.0f, 0.0f, 0.0f);
  self->SetRot(v.x, v.y, v.z);
  return 0;
}

// setScl(x = 0, y = x, z = 1)
int KAMOTransform::_setScl(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, "Unnn")
  float x = state.GetFloat(2, 0.0f);
  RKMetaVec3D<float> v = readVec(state, 2, x, x, 1.0f);
  self->SetScl(v.x, v.y, v.z);
  return 0;
}

// setShearByX(a = 0, b = 0): y += a·x, z += b·x; shows with the next rebuild
int KAMOTransform::_setShearByX(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, "Unn")
  self->SetShear(0, state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f));
  return 0;
}

// setShearByY(a = 0, b = 0): x += a·y, z += b·y; shows with the next rebuild
int KAMOTransform::_setShearByY(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, "Unn")
  self->SetShear(1, state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f));
  return 0;
}

// setShearByZ(a = 0, b = 0): x += a·z, y += b·z; shows with the next rebuild
int KAMOTransform::_setShearByZ(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, "Unn")
  self->SetShear(2, state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f));
  return 0;
}

// worldToModel(x = 0, y = 0, z = 0) -> x, y, z: through the inverse as last built
int KAMOTransform::_worldToModel(lua_State* L) {
  KAMO_LUA_SETUP(KAMOTransform, "Unnn")
  RKMetaVec3D<float> point = readVec(state, 2, 0.0f, 0.0f, 0.0f);
  self->GetWorldToLocalMtx().Transform(point);
  pushVec(state, point);
  return 3;
}
