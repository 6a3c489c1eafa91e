// The prop: attributes, the node update that keeps world bounds and
// visibility, the setters, drawing and hit tests, then the script functions.
#include "scene/KAMOProp.h"

#include <cmath>

#include "deck/KAMODeck.h"
#include "deck/KAMODeckRemapper.h"
#include "deck/KAMODraw.h"
#include "deck/KAMOGrid.h"
#include "gfx/KAMODebugLines.h"
#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMOShader.h"
#include "gfx/KAMOTexture.h"
#include "scene/KAMOPartition.h"
#include "scene/KAMOPartitionResultBuffer.h"
#include "scene/KAMOScissorRect.h"
#include "scene/KAMOSurfaceSampler2D.h"
#include "script/KAMODeserializer.h"
#include "script/KAMOSerializer.h"

namespace {

// The keys of the serialized state: the object ids of deck and grid.
constexpr const char* kDeckKey = "mDeck";
constexpr const char* kGridKey = "mGrid";

// A float attribute value stored into the index: truncated and taken modulo
// 2^32, as script numbers become unsigned; NaN and values too large for any
// integer give 0.
uint32_t indexFromFloat(float value) {
  double d = static_cast<double>(value);
  if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0)) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(d));
}

// A positive or zero edge component extends max, a negative one min.
void addEdge(float& lo, float& hi, float edge) {
  if (edge >= 0.0f) {
    hi = hi + edge;
  } else {
    lo = lo + edge;
  }
}

// The world box of a model box, as RKBox::Transform finds it (the min corner
// moved, then each edge added on the side it points to, x, y, z in turn),
// written out for edges that lie along the model's axes: the node update
// does this for every moved prop.
RKBox worldBoxOf(const RKBox& box, const RKAffine3x4& mtx) {
  const float* m = mtx.m;
  RKMetaVec3D<float> origin = box.min;
  RKBox out;
  out.min.Init(m[0] * origin.x + m[3] * origin.y + m[6] * origin.z + m[9],
               m[1] * origin.x + m[4] * origin.y + m[7] * origin.z + m[10],
               m[2] * origin.x + m[5] * origin.y + m[8] * origin.z + m[11]);
  out.max = out.min;
  // Written out: the loop over three axes costs as much as its work.
  const float dx = box.max.x - box.min.x;
  const float dy = box.max.y - box.min.y;
  const float dz = box.max.z - box.min.z;
  addEdge(out.min.x, out.max.x, m[0] * dx);
  addEdge(out.min.y, out.max.y, m[1] * dx);
  addEdge(out.min.z, out.max.z, m[2] * dx);
  addEdge(out.min.x, out.max.x, m[3] * dy);
  addEdge(out.min.y, out.max.y, m[4] * dy);
  addEdge(out.min.z, out.max.z, m[5] * dy);
  addEdge(out.min.x, out.max.x, m[6] * dz);
  addEdge(out.min.y, out.max.y, m[7] * dz);
  addEdge(out.min.z, out.max.z, m[8] * dz);
  return out;
}

// The upper three rows of a 4x4 matrix, as an affine matrix (both by columns).
RKAffine3x4 affineOf(const RKMatrix4& matrix) {
  RKAffine3x4 out;
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 3; ++row) out.m[column * 3 + row] = matrix.m[column * 4 + row];
  }
  return out;
}

void pushBox(KAMOLuaState& state, const RKBox& box) {
  state.PushFloat(box.min.x);
  state.PushFloat(box.min.y);
  state.PushFloat(box.min.z);
  state.PushFloat(box.max.x);
  state.PushFloat(box.max.y);
  state.PushFloat(box.max.z);
}

float rectArea(const RKMetaRect<float>& rect) { return std::fabs(rect.Width()) * std::fabs(rect.Height()); }

}  // namespace

KAMOProp::KAMOProp() { mCellLink.data = this; }

KAMOProp::~KAMOProp() {
  // A prop is destroyed while filed only when its context ends; the cell
  // forgets it either way.
  if (mCellLink.list) mCellLink.list->Remove(mCellLink);
  mCell = nullptr;
  mLevel = nullptr;
  mPartition = nullptr;
  mDeck.Set(*this, nullptr);
  if (mRemapper) ReleaseMember(mRemapper);
  mRemapper = nullptr;
  mGrid.Set(*this, nullptr);
  if (mShader) ReleaseMember(mShader);
  mShader = nullptr;
  mTexture.Set(*this, nullptr);
  if (mUVTransform) ReleaseMember(mUVTransform);
  mUVTransform = nullptr;
  mScissorRect.Set(*this, nullptr);
}

void KAMOProp::RegisterClassTable(KAMOLuaState& state) {
  KAMOTransform::RegisterClassTable(state);
  KAMOColor::RegisterClassTable(state);
  state.SetFields({
      {"ATTR_INDEX", IdOf<KAMOProp>(ATTR_INDEX)},
      {"ATTR_PARTITION", IdOf<KAMOProp>(ATTR_PARTITION)},
      {"ATTR_SHADER", IdOf<KAMOProp>(ATTR_SHADER)},
      {"ATTR_BLEND_MODE", IdOf<KAMOProp>(ATTR_BLEND_MODE)},
      {"ATTR_LOCAL_VISIBLE", IdOf<KAMOProp>(ATTR_LOCAL_VISIBLE)},
      {"ATTR_VISIBLE", IdOf<KAMOProp>(ATTR_VISIBLE)},
      {"INHERIT_VISIBLE", IdOf<KAMOProp>(INHERIT_VISIBLE)},
      {"INHERIT_FRAME", IdOf<KAMOProp>(INHERIT_FRAME)},
      {"FRAME_TRAIT", IdOf<KAMOProp>(FRAME_TRAIT)},

      {"BLEND_NORMAL", KAMOBlendMode::BLEND_NORMAL},
      {"BLEND_ADD", KAMOBlendMode::BLEND_ADD},
      {"BLEND_MULTIPLY", KAMOBlendMode::BLEND_MULTIPLY},

      {"GL_FUNC_ADD", RGL_FUNC_ADD},
      {"GL_FUNC_REVERSE_SUBTRACT", RGL_FUNC_REVERSE_SUBTRACT},
      {"GL_FUNC_SUBTRACT", RGL_FUNC_SUBTRACT},

      {"GL_DST_ALPHA", RGL_DST_ALPHA},
      {"GL_DST_COLOR", RGL_DST_COLOR},
      {"GL_ONE", RGL_ONE},
      {"GL_ONE_MINUS_DST_ALPHA", RGL_ONE_MINUS_DST_ALPHA},
      {"GL_ONE_MINUS_DST_COLOR", RGL_ONE_MINUS_DST_COLOR},
      {"GL_ONE_MINUS_SRC_ALPHA", RGL_ONE_MINUS_SRC_ALPHA},
      {"GL_ONE_MINUS_SRC_COLOR", RGL_ONE_MINUS_SRC_COLOR},
      {"GL_SRC_ALPHA", RGL_SRC_ALPHA},
      {"GL_SRC_ALPHA_SATURATE", RGL_SRC_ALPHA_SATURATE},
      {"GL_SRC_COLOR", RGL_SRC_COLOR},
      {"GL_ZERO", RGL_ZERO},

      // The engine numbers the depth functions from RGL_ALWAYS on.
      {"DEPTH_TEST_DISABLE", 0},
      {"DEPTH_TEST_ALWAYS", RGL_ALWAYS},
      {"DEPTH_TEST_EQUAL", RGL_ALWAYS + 1},
      {"DEPTH_TEST_LESS", RGL_ALWAYS + 2},
      {"DEPTH_TEST_LESS_EQUAL", RGL_ALWAYS + 3},
      {"DEPTH_TEST_GREATER_EQUAL", RGL_ALWAYS + 4},
      {"DEPTH_TEST_GREATER", RGL_ALWAYS + 5},
      {"DEPTH_TEST_NEVER", RGL_ALWAYS + 6},
      {"DEPTH_TEST_NOTEQUAL", RGL_NOTEQUAL},

      {"CULL_NONE", 0},
      {"CULL_ALL", RGL_FRONT_AND_BACK},
      {"CULL_BACK", RGL_BACK},
      {"CULL_FRONT", RGL_FRONT},
  });
}

void KAMOProp::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOTransform::RegisterInstanceMethods(state);
  KAMOColor::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getBounds", &_getBounds},
      {"getDims", &_getDims},
      {"getGrid", &_getGrid},
      {"getIndex", &_getIndex},
      {"getPriority", &_getPriority},
      {"getWorldBounds", &_getWorldBounds},
      {"inside", &_inside},
      {"isVisible", &_isVisible},
      {"setBillboard", &_setBillboard},
      {"setBlendEquation", &_setBlendEquation},
      {"setBlendMode", &_setBlendMode},
      {"setBounds", &_setBounds},
      {"setCullMode", &_setCullMode},
      {"setDeck", &_setDeck},
      {"setDepthMask", &_setDepthMask},
      {"setDepthTest", &_setDepthTest},
      {"setExpandForSort", &_setExpandForSort},
      {"setGrid", &_setGrid},
      {"setGridScale", &_setGridScale},
      {"setIndex", &_setIndex},
      {"setParent", &_setParent},
      {"setPriority", &_setPriority},
      {"setRemapper", &_setRemapper},
      {"setScissorRect", &_setScissorRect},
      {"setShader", &_setShader},
      {"setTexture", &_setTexture},
      {"setUVTransform", &_setUVTransform},
      {"setVisible", &_setVisible},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// Ops whose value is of another kind than the attribute's leave it as it is
// (KAMOAttrOp::Apply hands back the old value). The index is stored back only
// by a SET or ADD that brought a float: a GET must not round an index whose
// bits a float cannot hold.
bool KAMOProp::HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) {
  uint32_t index = KAMOAttrOp::IndexOf(attrId);
  if (!KAMOAttrOp::BelongsTo(attrId, KAMOTypeID<KAMOProp>::GetID()) || index >= INHERIT_VISIBLE) {
    if (KAMOColor::HandleAttrOp(attrId, op, opCode)) return true;
    return KAMOTransform::HandleAttrOp(attrId, op, opCode);
  }
  switch (index) {
    case ATTR_INDEX: {
      float value = op.Apply(static_cast<float>(mIndex), opCode, KAMOAttrOp::ATTR_READ_WRITE);
      if ((opCode == KAMOAttrOp::SET || opCode == KAMOAttrOp::ADD) && op.Holds<float>()) {
        mIndex = indexFromFloat(value);
      }
      return true;
    }
    case ATTR_PARTITION: {
      KAMOPartition* partition = op.Apply(mPartition, opCode, KAMOAttrOp::ATTR_READ_WRITE);
      if (partition != mPartition) SetPartition(partition);
      return true;
    }
    case ATTR_SHADER: {
      KAMOShader* shader = op.Apply(mShader, opCode, KAMOAttrOp::ATTR_READ_WRITE);
      if (shader != mShader) SetShader(shader, false);
      return true;
    }
    case ATTR_BLEND_MODE:
      mBlendMode = op.Apply(mBlendMode, opCode, KAMOAttrOp::ATTR_READ_WRITE);
      return true;
    case ATTR_LOCAL_VISIBLE: {
      float value = op.Apply((mFlags & FLAGS_LOCAL_VISIBLE) ? 1.0f : 0.0f, opCode, KAMOAttrOp::ATTR_READ_WRITE);
      SetFlag(FLAGS_LOCAL_VISIBLE, !(value == 0.0f));
      MarkDirty();
      return true;
    }
    default:  // ATTR_VISIBLE
      op.Apply(IsVisible() ? 1.0f : 0.0f, opCode, KAMOAttrOp::ATTR_READ);
      return true;
  }
}

void KAMOProp::SerializeState(KAMOLuaState& state, KAMOSerializer& serializer) {
  if (!lua_istable(state, -1)) return;
  state.SetFields({
      {kDeckKey, serializer.AffirmObject(mDeck.Get())},
      {kGridKey, serializer.AffirmObject(mGrid.Get())},
  });
}

// Neither refreshes the query mask nor schedules the prop: the members show
// with the next update.
void KAMOProp::DeserializeState(KAMOLuaState& state, KAMODeserializer& deserializer) {
  if (!lua_istable(state, -1)) return;
  KAMOLuaObject* deck = deserializer.FindObjectById(state.GetFieldU32(-1, kDeckKey, 0));
  KAMOLuaObject* grid = deserializer.FindObjectById(state.GetFieldU32(-1, kGridKey, 0));
  mDeck.Set(*this, RTTIBase::CastTo<KAMODeck>(deck));
  mGrid.Set(*this, RTTIBase::CastTo<KAMOGrid>(grid));
}

void KAMOProp::SetFlag(uint32_t flag, bool on) {
  if (on) {
    mFlags |= flag;
  } else {
    mFlags &= ~flag;
  }
}

void KAMOProp::SetDeck(KAMODeck* deck) {
  mDeck.Set(*this, deck);
  mQueryMask = deck ? deck->GetQueryMask() : 0;
}

void KAMOProp::SetGrid(KAMOGrid* grid) { mGrid.Set(*this, grid); }

void KAMOProp::SetTexture(KAMOGfxState* texture) { mTexture.Set(*this, texture); }

void KAMOProp::SetIndex(uint32_t index) {
  mIndex = index;
  MarkDirty();
}

template <typename T>
void KAMOProp::SetDependency(T*& member, T* object) {
  if (member == object) return;
  if (member) ClearNodeLink(member);
  if (object) AcquireMember(object);
  if (member) ReleaseMember(member);
  member = object;
  if (object) SetNodeLink(object);
  MarkDirty();
}

void KAMOProp::SetRemapper(KAMODeckRemapper* remapper) { SetDependency(mRemapper, remapper); }

void KAMOProp::SetShader(KAMOShader* shader, bool asDependency) {
  if (asDependency) {
    SetDependency(mShader, shader);
    return;
  }
  if (shader == mShader) return;
  // The old shader may have come from a script, as a dependency.
  if (mShader) ClearNodeLink(mShader);
  if (shader) AcquireMember(shader);
  if (mShader) ReleaseMember(mShader);
  mShader = shader;
}

void KAMOProp::SetUVTransform(KAMOTransformBase* transform) { SetDependency(mUVTransform, transform); }

void KAMOProp::SetScissorRect(KAMOScissorRect* rect) { mScissorRect.Set(*this, rect); }

// The setters below schedule the node update that moves the world bounds
// and visibility; the others leave that to the next update.

void KAMOProp::SetBounds(const RKBox& box) {
  mBoundsOverride = box;
  SetFlag(FLAGS_OVERRIDE_BOUNDS, true);
  MarkDirty();
}

void KAMOProp::ClearBounds() {
  SetFlag(FLAGS_OVERRIDE_BOUNDS, false);
  MarkDirty();
}

void KAMOProp::SetBlendMode(const KAMOBlendMode& mode) {
  mBlendMode = mode;
  MarkDirty();
}

void KAMOProp::SetVisible(bool on) {
  SetFlag(FLAGS_LOCAL_VISIBLE, on);
  MarkDirty();
}

void KAMOProp::SetParent(KAMONode* parent) {
  if (parent == static_cast<KAMONode*>(this)) parent = nullptr;
  SetAttrLink(IdOf<KAMOColor>(KAMOColor::INHERIT_COLOR), parent, IdOf<KAMOColor>(KAMOColor::COLOR_TRAIT));
  SetAttrLink(IdOf<KAMOTransform>(KAMOTransform::INHERIT_TRANSFORM), parent,
              IdOf<KAMOTransformBase>(KAMOTransformBase::TRANSFORM_TRAIT));
  SetAttrLink(IdOf<KAMOProp>(INHERIT_VISIBLE), parent, IdOf<KAMOProp>(ATTR_VISIBLE));
}

void KAMOProp::SetPartition(KAMOPartition* partition) {
  if (partition == mPartition) return;
  if (partition) {
    partition->InsertProp(*this);
  } else {
    mPartition->RemoveProp(*this);
  }
}

void KAMOProp::SetWorldBounds(const RKBox& box, uint32_t status) {
  RKBox ordered = box;
  ordered.Normalize();
  FileWorldBounds(ordered, status);
}

void KAMOProp::FileWorldBounds(const RKBox& box, uint32_t status) {
  mWorldBounds = box;
  if (status == BOUNDS_OK && box.IsPoint()) status = BOUNDS_EMPTY;
  if (mPartition) mPartition->UpdateProp(*this, status);
}

RKMetaVec3D<float> KAMOProp::GetWorldLoc() const {
  return {mLocalToWorldMtx.m[9], mLocalToWorldMtx.m[10], mLocalToWorldMtx.m[11]};
}

void KAMOProp::OnRecompute() {
  KAMOColor::OnRecompute();
  KAMOTransform::OnRecompute();

  // Without bounds the box stays a point at the model's origin, so the world
  // box sits at the prop's location.
  RKBox box{};
  uint32_t status = GetModelBounds(box);
  // Each edge widens the world box on its own side: it is in order already.
  FileWorldBounds(worldBoxOf(box, mLocalToWorldMtx), status);

  float inherited = GetLinkedValue<float>(IdOf<KAMOProp>(INHERIT_VISIBLE), 1.0f);
  SetFlag(FLAGS_VISIBLE, !(inherited == 0.0f) && (mFlags & FLAGS_LOCAL_VISIBLE));
}

uint32_t KAMOProp::GetModelBounds(RKBox& box) {
  if (mFlags & FLAGS_OVERRIDE_BOUNDS) {
    box = mBoundsOverride;
    return BOUNDS_OK;
  }
  if (KAMOGrid* grid = mGrid.Get()) {
    if (grid->GetRepeat() != 0) return BOUNDS_GLOBAL;
    RKMetaRect<float> frame = grid->GetFrame();
    box.min.Init(frame.xMin, frame.yMin, 0.0f);
    box.max.Init(frame.xMax, frame.yMax, 0.0f);
    return BOUNDS_OK;
  }
  if (KAMODeck* deck = mDeck.Get()) {
    box = deck->GetBounds(mIndex, mRemapper);
    return BOUNDS_OK;
  }
  return BOUNDS_EMPTY;
}

void KAMOProp::Draw(int32_t subPrimID) {
  if (!IsVisible() || !mDeck) return;
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!device) return;
  ApplyGfxState();
  if (mUVTransform) {
    device->SetUVTransform(mUVTransform->GetLocalToWorldMtx());
  } else {
    device->SetUVTransform();
  }
  if (mGrid) {
    DrawGrid(subPrimID);
  } else {
    DrawItem();
  }
}

void KAMOProp::LoadWorldTransform() {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!device) return;
  if (mFlags & FLAGS_BILLBOARD) {
    RKAffine3x4 billboard;
    GetLocalToWorldBillboard(billboard, affineOf(device->GetBillboardMtx()));
    device->SetVertexTransform(KAMOGfxDevice::WORLD_TRANSFORM, billboard);
  } else {
    device->SetVertexTransform(KAMOGfxDevice::WORLD_TRANSFORM, mLocalToWorldMtx);
  }
}

void KAMOProp::DrawItem() {
  LoadWorldTransform();
  mDeck->Draw(mIndex, mRemapper);
}

void KAMOProp::DrawGrid(int32_t subPrimID) {
  LoadWorldTransform();
  KAMOCellCoord c0, c1;
  if (subPrimID == NO_SUBPRIM_ID) {
    // A view that misses the grid's plane shows none of it.
    if (!GetGridCellRange(c0, c1)) return;
  } else {
    // Cell addresses are unsigned; the id only carries their bits.
    c0 = c1 = mGrid->CellAddrToCoord(static_cast<uint32_t>(subPrimID));
  }
  mGrid->Draw(mDeck.Get(), mRemapper, c0, c1);
}

bool KAMOProp::GetGridCellRange(KAMOCellCoord& c0, KAMOCellCoord& c1) {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!device || !mGrid) return false;
  RKMetaRect<float> rect;
  if (!device->GetViewVolume().GetXYPlaneRect(GetWorldToLocalMtx(), rect)) return false;
  RKMetaRect<float> pad;
  pad.Init(0.0f, 0.0f, 0.0f, 0.0f);
  if (mDeck) mDeck->GetOverallBounds().GetRect(pad, RKBox::PLANE_XY);
  mGrid->GetCellRange(rect, c0, c1, pad);
  return true;
}

void KAMOProp::ApplyGfxState() {
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!device) return;
  KAMODeckGfxState drawState;
  if (mDeck) mDeck->GetDrawState(drawState);
  drawState.SetShader(mShader);
  drawState.SetTexture(mTexture.Get());
  KAMOGfxState::ApplyIfSet(drawState.shader);
  KAMOGfxState::ApplyIfSet(drawState.texture);

  RKColorVec color;
  GetFinalColor(color);
  device->SetPenColor(color);
  device->SetCullMode(mCullMode);
  device->SetDepthFunc(mDepthTest);
  device->SetDepthMask(mDepthMask);
  device->SetBlendMode(mBlendMode);
  if (mScissorRect) {
    device->SetScissorRect(mScissorRect->GetScissorRect(device->GetWorldToWndMtx()));
  } else {
    device->ResetScissorRect();
  }
}

void KAMOProp::AddQueryResults(KAMOPartitionResultBuffer& buffer, uint32_t key) {
  KAMOGrid* grid = mGrid.Get();
  KAMODeck* deck = mDeck.Get();
  if (!(mFlags & FLAGS_EXPAND_FOR_SORT) || !grid || !deck) {
    buffer.PushResult(*this, key, static_cast<uint32_t>(NO_SUBPRIM_ID), mPriority, GetWorldLoc(), mWorldBounds);
    return;
  }
  KAMOCellCoord c0, c1;
  if (!GetGridCellRange(c0, c1)) return;
  // Each cell's box is its tile's item as the grid draws it: scaled to the
  // tile size about the cell's centre.
  const RKMetaVec3D<float> tileScale{grid->GetTileWidth(), grid->GetTileHeight(), 1.0f};
  grid->VisitTiles(c0, c1, [&](const KAMOGrid::TileSpot& spot) {
    // Empty cells and hidden tiles yield nothing.
    if (static_cast<int32_t>(spot.tile) <= 0) return;
    RKMetaVec3D<float> loc{spot.loc.x, spot.loc.y, 0.0f};
    RKBox box = deck->GetBounds(spot.tile, mRemapper);
    box.Scale(tileScale);
    box.Normalize();
    box.Offset(loc);
    mLocalToWorldMtx.Transform(loc);
    box.Transform(mLocalToWorldMtx);
    buffer.PushResult(*this, key, grid->GetCellAddr(spot.cell.x, spot.cell.y), mPriority, loc, box);
  });
}

bool KAMOProp::Inside(float x, float y, float z, float pad) {
  RKMetaVec3D<float> point{x, y, z};
  GetWorldToLocalMtx().Transform(point);
  RKBox box;
  box.Init(RKMetaVec3D<float>{0.0f, 0.0f, 0.0f});
  uint32_t status = GetModelBounds(box);
  if (status == BOUNDS_GLOBAL) return true;
  if (status != BOUNDS_OK) return false;
  box.Normalize();
  box.Pad(pad);
  // A negative pad beyond half the box turns it inside out; it is a box again.
  if (pad != 0.0f) box.Normalize();
  return box.Contains(point);
}

void KAMOProp::DrawDebug(int32_t) {
  KAMODebugLines* lines = KAMODebugLines::Get();
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!lines || !device) return;
  KAMODraw::Bind();
  device->SetVertexTransform(KAMOGfxDevice::WORLD_TRANSFORM, mLocalToWorldMtx);
  device->SetVertexMtxMode(KAMOGfxDevice::MODEL, KAMOGfxDevice::CLIP);
  RKBox box;
  if (lines->BindStyle(KAMODebugLines::PROP_MODEL_BOUNDS) && GetModelBounds(box) == BOUNDS_OK) {
    KAMODraw::DrawBoxOutline(box);
  }
  device->SetVertexTransform(KAMOGfxDevice::WORLD_TRANSFORM);
  if (lines->BindStyle(KAMODebugLines::PROP_WORLD_BOUNDS)) KAMODraw::DrawBoxOutline(mWorldBounds);

  if (!lines->IsVisible(KAMODebugLines::PARTITION_CELLS) && !lines->IsVisible(KAMODebugLines::PARTITION_PADDED_CELLS)) {
    return;
  }
  RKMetaRect<float> cell, grown;
  if (!GetCellRect(&cell, &grown)) return;
  if (rectArea(cell) != 0.0f && lines->BindStyle(KAMODebugLines::PARTITION_CELLS)) KAMODraw::DrawRectOutline(cell);
  if (rectArea(grown) != 0.0f && lines->BindStyle(KAMODebugLines::PARTITION_PADDED_CELLS)) {
    KAMODraw::DrawRectOutline(grown);
  }
}

void KAMOProp::GatherSurfaces(KAMOSurfaceSampler2D& sampler) {
  if (mDeck) sampler.SetSourcePrim(this);
}

// getBounds() -> xMin, yMin, zMin, xMax, yMax, zMax of the model bounds, or
// nothing when the prop has no box
int KAMOProp::_getBounds(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "U")
  RKBox box;
  if (self->GetModelBounds(box) != BOUNDS_OK) return 0;
  pushBox(state, box);
  return 6;
}

// getDims() -> width, height, depth of the model bounds, or nothing
int KAMOProp::_getDims(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "U")
  RKBox box;
  if (self->GetModelBounds(box) != BOUNDS_OK) return 0;
  state.PushFloat(box.max.x - box.min.x);
  state.PushFloat(box.max.y - box.min.y);
  state.PushFloat(box.max.z - box.min.z);
  return 3;
}

// getGrid() -> the grid, or nothing
int KAMOProp::_getGrid(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "U")
  KAMOGrid* grid = self->GetGrid();
  return grid && grid->PushUserdata(state) ? 1 : 0;
}

// getIndex() -> the index, unsigned
int KAMOProp::_getIndex(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "U")
  state.PushU32(self->GetIndex());
  return 1;
}

// getPriority() -> the priority, or nothing while none is assigned
int KAMOProp::_getPriority(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "U")
  if (self->GetPriority() == UNKNOWN_PRIORITY) return 0;
  state.PushInt(self->GetPriority());
  return 1;
}

// getWorldBounds() -> xMin, yMin, zMin, xMax, yMax, zMax, brought up to date
// first; nothing outside a partition or without box bounds
int KAMOProp::_getWorldBounds(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "U")
  if (!self->GetPartition()) return 0;
  self->ForceUpdate();
  KAMOPartition* partition = self->GetPartition();
  if (!partition || partition->IsEmpty(*self) || partition->IsGlobal(*self)) return 0;
  pushBox(state, self->GetWorldBounds());
  return 6;
}

// inside(x = 0, y = 0, z = 0, pad = 0) -> whether the world point hits the
// model bounds grown by pad
int KAMOProp::_inside(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "Unnnn")
  state.PushBoolean(
      self->Inside(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f), state.GetFloat(5, 0.0f)));
  return 1;
}

// isVisible() -> whether the prop and its inherited visibility are on
int KAMOProp::_isVisible(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "U")
  state.PushBoolean(self->IsVisible());
  return 1;
}

// setBillboard(on = false)
int KAMOProp::_setBillboard(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "U")
  self->SetFlag(FLAGS_BILLBOARD, state.GetBoolean(2, false));
  return 0;
}

// setBlendEquation(equation = GL_FUNC_ADD)
int KAMOProp::_setBlendEquation(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "Un")
  KAMOBlendMode mode = self->GetBlendMode();
  mode.SetBlendEquation(state.GetU32(2, RGL_FUNC_ADD));
  self->SetBlendMode(mode);
  return 0;
}

// setBlendMode(preset = BLEND_NORMAL) or setBlendMode(sourceFactor, destFactor)
int KAMOProp::_setBlendMode(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "Unn")
  KAMOBlendMode mode = self->GetBlendMode();
  if (!state.HasType(2, LUA_TNUMBER)) {
    mode.SetBlend(KAMOBlendMode::BLEND_NORMAL);
  } else if (state.HasType(3, LUA_TNUMBER)) {
    mode.SetBlend(state.GetU32(2, 0), state.GetU32(3, 0));
  } else {
    mode.SetBlend(state.GetU32(2, 0));
  }
  self->SetBlendMode(mode);
  return 0;
}

// setBounds(xMin, yMin, zMin, xMax, yMax, zMax): the model bounds from now
// on; anything but six numbers goes back to the deck's or grid's bounds
int KAMOProp::_setBounds(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "U")
  if (state.VerifyParamTypes(2, "NNNNNN", false)) {
    RKBox box;
    box.min.Init(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f));
    box.max.Init(state.GetFloat(5, 0.0f), state.GetFloat(6, 0.0f), state.GetFloat(7, 0.0f));
    self->SetBounds(box);
  } else {
    self->ClearBounds();
  }
  return 0;
}

// setCullMode(mode = CULL_NONE)
int KAMOProp::_setCullMode(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "Un")
  self->SetCullMode(static_cast<uint32_t>(state.GetInt(2, 0)));
  return 0;
}

// setDeck(deck): nil, or an object that is no deck (reported), clears it
int KAMOProp::_setDeck(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "Uu")
  self->SetDeck(state.GetObject<KAMODeck>(2, true));
  return 0;
}

// setDepthMask(on = true)
int KAMOProp::_setDepthMask(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "U")
  self->SetDepthMask(state.GetBoolean(2, true));
  return 0;
}

// setDepthTest(function = DEPTH_TEST_DISABLE)
int KAMOProp::_setDepthTest(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "Un")
  self->SetDepthTest(static_cast<uint32_t>(state.GetInt(2, 0)));
  return 0;
}

// setExpandForSort(on = false): a grid prop yields one result per shown cell
int KAMOProp::_setExpandForSort(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "U")
  self->SetFlag(FLAGS_EXPAND_FOR_SORT, state.GetBoolean(2, false));
  return 0;
}

// setGrid(grid): anything that is no grid leaves the grid
int KAMOProp::_setGrid(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "Uu")
  if (KAMOGrid* grid = state.GetObject<KAMOGrid>(2, true)) self->SetGrid(grid);
  return 0;
}

// setGridScale(x = 1, y = 1)
int KAMOProp::_setGridScale(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "Unn")
  self->SetGridScale(state.GetFloat(2, 1.0f), state.GetFloat(3, 1.0f));
  return 0;
}

// setIndex(index = 1): the deck item with its hidden and flip bits
int KAMOProp::_setIndex(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "Un")
  self->SetIndex(state.GetU32(2, 1));
  return 0;
}

// setParent(parent): inherits the parent's colour, transform and
// visibility; nil (or an object that is no node) clears the three links
int KAMOProp::_setParent(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "Uu")
  self->SetParent(state.GetObject<KAMONode>(2, true));
  return 0;
}

// setPriority(priority): without a number the priority is unassigned, and a
// prop in a partition takes the partition's next one at once
int KAMOProp::_setPriority(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "Un")
  if (state.HasType(2, LUA_TNUMBER)) {
    self->SetPriority(state.GetInt(2, 0));
    return 0;
  }
  self->SetPriority(UNKNOWN_PRIORITY);
  if (KAMOPartition* partition = self->GetPartition()) partition->AssignPriority(*self);
  return 0;
}

// setRemapper(remapper): nil clears it
int KAMOProp::_setRemapper(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "Uu")
  self->SetRemapper(state.GetObject<KAMODeckRemapper>(2, true));
  return 0;
}

// setScissorRect(rect): nil clears it
int KAMOProp::_setScissorRect(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "Uu")
  self->SetScissorRect(state.GetObject<KAMOScissorRect>(2, true));
  return 0;
}

// setShader(shader): replaces the deck's shader; nil clears it
int KAMOProp::_setShader(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "Uu")
  self->SetShader(state.GetObject<KAMOShader>(2, true), true);
  return 0;
}

// setTexture(texture) -> the texture: a texture or multi-texture, or a file
// name, image or data buffer made into a new texture; anything else clears it
int KAMOProp::_setTexture(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "U")
  KAMOGfxState* texture = KAMOTexture::AffirmTexture(state, 2);
  self->SetTexture(texture);
  return texture && texture->PushUserdata(state) ? 1 : 0;
}

// setUVTransform(transform): nil clears it
int KAMOProp::_setUVTransform(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "Uu")
  self->SetUVTransform(state.GetObject<KAMOTransformBase>(2, true));
  return 0;
}

// setVisible(on = true)
int KAMOProp::_setVisible(lua_State* L) {
  KAMO_LUA_SETUP(KAMOProp, "U")
  self->SetVisible(state.GetBoolean(2, true));
  return 0;
}
