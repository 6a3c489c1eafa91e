/*
 * Draws a layer by running Draw through a fixed sequence of steps. It first refuses re-entry and a
 * missing viewport or device. It then applies the view rectangle, scissor, transforms, billboard
 * and view volume, and clears. Next it gathers the partition's props in the view volume and sorts
 * them by sortMode_. Each prop is retained into drawList_, drawn, and released afterwards. The
 * static sDrawSerial_ lets DrawProps notice a layer drawn inside it and restore its own view and
 * tint. The matrix helpers chain view, projection, normalized-to-window and the layer's own
 * transform for WorldToWnd and its inverse in WndToWorld. The underscore functions expose all this
 * to scripts.
 */
#include "scene/KAMOLayer.h"

#include <cmath>

#include "deck/KAMODraw.h"
#include "gfx/KAMODebugLines.h"
#include "gfx/KAMOGfxDevice.h"
#include "scene/KAMOCamera.h"
#include "scene/KAMOPartition.h"
#include "scene/KAMOPartitionResultBuffer.h"
#include "scene/KAMOViewport.h"

namespace {
// Whether any debug-line style is on: the props' debug pass draws nothing
// otherwise, so a layer skips it.
bool anyDebugStyleVisible() {
  KAMODebugLines* lines = KAMODebugLines::Get();
  // Without the debug-lines singleton no style can be on, so the debug pass is skipped.
  if (!lines) return false;
  for (uint32_t id = 0; id < KAMODebugLines::TOTAL_STYLES; ++id) {
    if (lines->IsVisible(id)) return true;
  }
  return false;
}
}  // namespace

KAMOLayer::KAMOLayer() {
  SetClearFlags(0);
  SetQueryMask(DRAW_QUERY_MASK);
}

KAMOLayer::~KAMOLayer() {
  // The three links are cleared through Set with the layer as owner, the same way they were set.
  camera_.Set(*this, nullptr);
  viewport_.Set(*this, nullptr);
  partition_.Set(*this, nullptr);
}

uint32_t KAMOLayer::GetModelBounds(RKBox& out) {
  KAMOViewport* viewport = viewport_.Get();
  // Empty bounds make the partition file this layer among its empties when it is a prop elsewhere;
  // with a viewport rect of (0,0)-(320,240) the box is (0,0,0)-(320,240,0).
  if (!viewport) return BOUNDS_EMPTY;
  RKMetaRect<float> rect = viewport->GetRect();
  out.min.Init(rect.xMin, rect.yMin, 0.0f);
  out.max.Init(rect.xMax, rect.yMax, 0.0f);
  return BOUNDS_OK;
}

KAMOPartition* KAMOLayer::AffirmPartition() {
  // Later calls return the same partition; a partition set by SetLayerPartition is kept as is.
  if (!partition_) {
    auto* partition = new KAMOPartition();
    partition_.Set(*this, partition);
    // Bound at once, so scripts can receive it later.
    KAMOScopedLuaState state = partition->PushSelfOnNewState();
  }
  return partition_.Get();
}

void KAMOLayer::InsertProp(KAMOProp* prop) {
  // A null prop is ignored, and filing the layer in its own partition would make it one of its own
  // props.
  if (!prop || prop == static_cast<KAMOProp*>(this)) return;
  AffirmPartition()->InsertProp(*prop);
  prop->MarkDirty();
}

void KAMOLayer::RemoveProp(KAMOProp* prop) {
  // Nothing can have been inserted without a partition, so none is created just to remove.
  if (!prop || prop == static_cast<KAMOProp*>(this) || !partition_) return;
  partition_->RemoveProp(*prop);
  prop->MarkDirty();
}

// --- Matrices ---

void KAMOLayer::GetViewMtx(RKMatrix4& out) const {
  KAMOCamera* camera = camera_.Get();
  if (!camera) {
    out.Ident();
    return;
  }
  camera->GetViewMtx(out);
  // Elements 12 to 14 hold the view translation; a parallax x of 0.5 turns a camera translation of
  // -100 into -50, so the layer scrolls at half speed.
  out.m[12] *= parallax_.x;
  out.m[13] *= parallax_.y;
  out.m[14] *= parallax_.z;
}

void KAMOLayer::GetProjMtx(RKMatrix4& out) const {
  KAMOViewport* viewport = viewport_.Get();
  if (!viewport) {
    out.Ident();
  } else if (KAMOCamera* camera = camera_.Get()) {
    camera->GetProjMtx(*viewport, out);
  } else {
    viewport->GetProjMtx(out);
  }
}

void KAMOLayer::GetWorldToWndMtx(RKMatrix4& out) const {
  out.Ident();
  // Without a viewport only the layer's own transform is left in the result.
  if (KAMOViewport* viewport = viewport_.Get()) {
    GetViewMtx(out);
    RKMatrix4 step;
    GetProjMtx(step);
    // Appended in order: view, projection, normalized-to-window, then the layer's local-to-world
    // matrix.
    out.Append(step);
    viewport->GetNormToWndMtx(step);
    out.Append(step);
  }
  RKMatrix4 own;
  own.Init(GetLocalToWorldMtx());
  out.Append(own);
}

void KAMOLayer::WndToWorld(const RKMetaVec3D<float>& wnd, RKMetaVec3D<float>& point,
                           RKMetaVec3D<float>& direction) const {
  RKMatrix4 worldToWnd;
  GetWorldToWndMtx(worldToWnd);
  RKMatrix4 wndToWorld;
  // A singular matrix is used as it stands.
  wndToWorld.Inverse(worldToWnd);
  point = wnd;
  wndToWorld.Project(point);
  // A second point 0.1 deeper in window z; the difference of the two projected points is the ray's
  // direction.
  RKMetaVec3D<float> far{wnd.x, wnd.y, wnd.z + 0.1f};
  wndToWorld.Project(far);
  far.Sub(point);
  float length = std::sqrt(far.Dot(far));
  // A zero-length difference is left as the zero vector instead of dividing by zero.
  if (length > 0.0f) far.Scale(1.0f / length);
  direction = far;
}

RKMetaVec3D<float> KAMOLayer::WorldToWnd(const RKMetaVec3D<float>& world) const {
  RKMatrix4 worldToWnd;
  GetWorldToWndMtx(worldToWnd);
  RKMetaVec3D<float> wnd = world;
  worldToWnd.Project(wnd);
  return wnd;
}

float KAMOLayer::GetFitting(const RKMetaRect<float>& rect, float hPad, float vPad) const {
  KAMOViewport* viewport = viewport_.Get();
  // The camera is only checked, never read; the zoom comes from the viewport rectangle alone.
  if (!camera_ || !viewport) return 1.0f;
  RKMetaRect<float> view = viewport->GetRect();
  float fx = (std::fabs(view.xMax - view.xMin) - 2.0f * hPad) / std::fabs(rect.xMax - rect.xMin);
  float fy = (std::fabs(view.yMax - view.yMin) - 2.0f * vPad) / std::fabs(rect.yMax - rect.yMin);
  // The smaller ratio keeps both axes inside: viewport 320x240, pads 10 and 10, rect 100x50 give
  // fx = 300/100 = 3 and fy = 220/50 = 4.4, so 3.
  return fx < fy ? fx : fy;
}

// --- Drawing ---

void KAMOLayer::ApplyTransforms(KAMOGfxDevice& device) const {
  RKMatrix4 matrix;
  device.SetVertexTransform(KAMOGfxDevice::WORLD_TRANSFORM);
  GetViewMtx(matrix);
  // View and projection are recomputed from camera and viewport on every call, so a moved camera
  // takes effect on the next apply.
  device.SetVertexTransform(KAMOGfxDevice::VIEW_TRANSFORM, matrix);
  GetProjMtx(matrix);
  device.SetVertexTransform(KAMOGfxDevice::PROJ_TRANSFORM, matrix);
}

void KAMOLayer::ApplyView(KAMOGfxDevice& device) const {
  // Requires a viewport; Draw checks for one before any path reaches here.
  RKMetaRect<float> view = viewport_->GetRect();
  // The rectangle is moved by the layer's own transform, so a placed layer draws and scissors
  // inside its transformed rectangle.
  GetLocalToWorldMtx().TransformRect(view);
  device.SetViewRect(view);
  device.SetScissorRect(view);
  ApplyTransforms(device);
  RKMatrix4 billboard;
  if (KAMOCamera* camera = camera_.Get()) {
    camera->GetBillboardMtx(billboard);
  } else {
    billboard.Ident();
  }
  device.SetBillboardMtx(billboard);
  // Updated after the rect and transforms are set, so GatherDrawList culls against this layer's
  // view.
  device.UpdateViewVolume();
}

void KAMOLayer::DrawPhysicsDebug(KAMOGfxDevice& /*device*/) {}

uint32_t KAMOLayer::GatherDrawList(KAMOGfxDevice& device) {
  // ReleaseDrawList has already released the previous frame's props; clearing only drops stale
  // entries.
  drawList_.clear();
  KAMOPartitionResultBuffer& buffer = KAMOPartition::GetResultBuffer();
  const RKFrustum& volume = device.GetViewVolume();
  // With 2D culling the partition is queried with the volume's box, otherwise with the full
  // frustum; the flag is true by default.
  uint32_t found = partitionCull2D_ ? partition_->GatherProps(buffer, volume.box, DRAW_QUERY_MASK)
                                    : partition_->GatherProps(buffer, volume, DRAW_QUERY_MASK);
  // Nothing found: no sort, nothing retained, and Draw skips DrawProps.
  if (found == 0) return 0;
  buffer.ComputeSortKeys(sortMode_, sortScale_.x, sortScale_.y, sortScale_.z, sortScale_.w);
  // The count Sort returns bounds the copy, not the gathered count.
  uint32_t count = buffer.Sort(sortMode_);
  const KAMOPartitionResult* results = buffer.GetResults();
  drawList_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    KAMOProp* prop = results[i].mProp;
    // Held while the layer draws: a script that runs in a draw (a script
    // deck's) may take props out of the partition.
    prop->RetainObject();
    drawList_.push_back({prop, static_cast<int32_t>(results[i].mSubPrimID)});
  }
  return count;
}

// The list is swapped out first, so anything a release triggers sees an empty drawList_. The
// emptied storage is then swapped back in.
void KAMOLayer::ReleaseDrawList() {
  std::vector<DrawItem> items;
  items.swap(drawList_);
  for (const DrawItem& item : items) item.prop->ReleaseObject();
  items.clear();
  // The storage is kept for the next frame.
  items.swap(drawList_);
}

void KAMOLayer::DrawProps(KAMOGfxDevice& device) {
  RKColorVec tint;
  // The final colour includes the layer's own, set as ambient so it tints every prop drawn here.
  GetFinalColor(tint);
  device.SetAmbientColor(tint);
  for (const DrawItem& item : drawList_) {
    // Read before each prop; any layer's Draw increments it, so a change means a nested layer
    // replaced the device state.
    uint64_t serial = sDrawSerial_;
    item.prop->Draw(item.subPrimId);
    // A layer drew inside this one: its view and tint are put back.
    if (sDrawSerial_ != serial) {
      ApplyView(device);
      device.SetAmbientColor(tint);
    }
  }
  // The debug pass runs after all props, untinted white, over the same retained list.
  if (showDebugLines_ && anyDebugStyleVisible()) {
    device.SetAmbientColor(1.0f, 1.0f, 1.0f, 1.0f);
    KAMODraw::Bind();
    for (const DrawItem& item : drawList_) item.prop->DrawDebug(item.subPrimId);
  }
}

void KAMOLayer::Draw(int32_t /*subPrimId*/) {
  // drawing_ stops a layer reached again through the partitions it draws. Hidden or viewport-less
  // layers return before any state changes.
  if (drawing_ || !IsVisible() || !viewport_) return;
  KAMOGfxDevice* device = KAMOGfxDevice::Get();
  if (!device || !device->HasContext() || !device->GetFrameBuffer()) return;
  // Set only after every early return, so no exit leaves drawing_ stuck true.
  drawing_ = true;
  // Incremented even when no props are found; an outer DrawProps still restores its view
  // afterwards.
  ++sDrawSerial_;
  // Held as long as it draws, whatever scripts run meanwhile.
  RetainObject();

  device->ResetState();
  ApplyView(*device);
  ClearSurface();
  if (showDebugLines_) DrawPhysicsDebug(*device);
  // The transforms are applied again after the physics debug pass, before props are gathered and
  // drawn.
  ApplyTransforms(*device);

  if (partition_ && GatherDrawList(*device) > 0) DrawProps(*device);
  device->Flush();
  // Cleared before the props are released, so the layer counts as not drawing by the time any
  // release runs.
  drawing_ = false;
  ReleaseDrawList();
  ReleaseObject();  // last: it may delete the layer
}

// --- Script interface ---

void KAMOLayer::RegisterClassTable(KAMOLuaState& state) {
  KAMOProp::RegisterClassTable(state);
  // Each descending mode is its ascending mode with bit 31 set; SORT_PRIORITY_DESCENDING is 3 |
  // 0x80000000.
  state.SetFields({
      {"SORT_NONE", SORT_NONE},
      {"SORT_ISO", SORT_ISO},
      {"SORT_PRIORITY_ASCENDING", SORT_PRIORITY_ASCENDING},
      {"SORT_PRIORITY_DESCENDING", SORT_PRIORITY_ASCENDING | SORT_DESCENDING},
      {"SORT_X_ASCENDING", SORT_X_ASCENDING},
      {"SORT_X_DESCENDING", SORT_X_ASCENDING | SORT_DESCENDING},
      {"SORT_Y_ASCENDING", SORT_Y_ASCENDING},
      {"SORT_Y_DESCENDING", SORT_Y_ASCENDING | SORT_DESCENDING},
      {"SORT_Z_ASCENDING", SORT_Z_ASCENDING},
      {"SORT_Z_DESCENDING", SORT_Z_ASCENDING | SORT_DESCENDING},
      {"SORT_VECTOR_ASCENDING", SORT_VECTOR_ASCENDING},
      {"SORT_VECTOR_DESCENDING", SORT_VECTOR_ASCENDING | SORT_DESCENDING},
  });
}

void KAMOLayer::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOProp::RegisterInstanceMethods(state);
  KAMOClearableView::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"clear", &_clear},
      {"getFitting", &_getFitting},
      {"getPartition", &_getPartition},
      {"getSortMode", &_getSortMode},
      {"getSortScale", &_getSortScale},
      {"insertProp", &_insertProp},
      {"removeProp", &_removeProp},
      {"setCamera", &_setCamera},
      {"setCpSpace", &_setCpSpace},
      {"setParallax", &_setParallax},
      {"setPartition", &_setPartition},
      {"setPartitionCull2D", &_setPartitionCull2D},
      {"setSortMode", &_setSortMode},
      {"setSortScale", &_setSortScale},
      {"setViewport", &_setViewport},
      {"showDebugLines", &_showDebugLines},
      {"wndToWorld", &_wndToWorld},
      {"worldToWnd", &_worldToWnd},
      {nullptr, nullptr},
  };
  // With a null name, luaL_register adds the functions to the table on top of the stack.
  luaL_register(state, nullptr, methods);
}

// clear(): every prop leaves the partition
int KAMOLayer::_clear(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLayer, "U")
  if (KAMOPartition* partition = self->GetLayerPartition()) partition->Clear();
  return 0;
}

// getFitting(x0, y0, x1, y1, hPad = 0, vPad = 0) -> centre x, centre y, zoom
int KAMOLayer::_getFitting(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLayer, "UNNNNnn")
  RKMetaRect<float> rect;
  rect.Init(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f), state.GetFloat(5, 0.0f));
  // Normalizing orders the corners, so (110,70,10,20) gives the same result as (10,20,110,70):
  // centre (60,45).
  rect.Normalize();
  float zoom = self->GetFitting(rect, state.GetFloat(6, 0.0f), state.GetFloat(7, 0.0f));
  state.PushFloat(rect.xMin + (rect.xMax - rect.xMin) * 0.5f);
  state.PushFloat(rect.yMin + (rect.yMax - rect.yMin) * 0.5f);
  state.PushFloat(zoom);
  return 3;
}

// getPartition() -> the partition, or nothing
int KAMOLayer::_getPartition(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLayer, "U")
  KAMOPartition* partition = self->GetLayerPartition();
  // Without a partition the call returns no values, and none is created.
  if (!partition) return 0;
  partition->PushUserdata(state);
  return 1;
}

// getSortMode() -> the sort mode
int KAMOLayer::_getSortMode(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLayer, "U")
  state.PushU32(self->GetSortMode());
  return 1;
}

// getSortScale() -> x, y and priority factors of the vector sort
int KAMOLayer::_getSortScale(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLayer, "U")
  const RKMetaVec4D<float>& scale = self->GetSortScale();
  state.PushFloat(scale.x);
  state.PushFloat(scale.y);
  // The z factor is not returned: x, y, then w, the priority factor.
  state.PushFloat(scale.w);
  return 3;
}

// insertProp(prop): files the prop in the layer's partition
int KAMOLayer::_insertProp(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLayer, "UU")
  self->InsertProp(state.GetObject<KAMOProp>(2, true));
  return 0;
}

// removeProp(prop): takes the prop out of the layer's partition
int KAMOLayer::_removeProp(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLayer, "UU")
  self->RemoveProp(state.GetObject<KAMOProp>(2, true));
  return 0;
}

// setCamera(camera = none)
int KAMOLayer::_setCamera(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLayer, "Uu")
  self->SetCamera(state.GetObject<KAMOCamera>(2, true));
  return 0;
}

// setCpSpace(space): kept for scripts of other builds; does nothing
int KAMOLayer::_setCpSpace(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLayer, "UU")
  (void)self;
  return 0;
}

// setParallax(x = 1, y = 1, z = 1): factors on the camera's translation
int KAMOLayer::_setParallax(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLayer, "Unnn")
  self->SetParallax(state.GetFloat(2, 1.0f), state.GetFloat(3, 1.0f), state.GetFloat(4, 1.0f));
  return 0;
}

// setPartition(partition = none)
int KAMOLayer::_setPartition(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLayer, "Uu")
  self->SetLayerPartition(state.GetObject<KAMOPartition>(2, true));
  return 0;
}

// setPartitionCull2D(on = false): gather with the view volume's box
int KAMOLayer::_setPartitionCull2D(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLayer, "U")
  self->SetPartitionCull2D(state.GetBoolean(2, false));
  return 0;
}

// setSortMode(mode = SORT_PRIORITY_ASCENDING)
int KAMOLayer::_setSortMode(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLayer, "Un")
  self->SetSortMode(state.GetU32(2, SORT_PRIORITY_ASCENDING));
  return 0;
}

// setSortScale(x = 0, y = 0, z = 0, priority = 1)
int KAMOLayer::_setSortScale(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLayer, "Unnnn")
  self->SetSortScale(state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f),
                     state.GetFloat(5, 1.0f));
  return 0;
}

// setViewport(viewport = none): no viewport, nothing drawn
int KAMOLayer::_setViewport(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLayer, "Uu")
  self->SetViewport(state.GetObject<KAMOViewport>(2, true));
  return 0;
}

// showDebugLines(on = true)
int KAMOLayer::_showDebugLines(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLayer, "U")
  self->ShowDebugLines(state.GetBoolean(2, true));
  return 0;
}

// wndToWorld(x, y, z = 0) -> world x, y, z, then the unit direction x, y, z
int KAMOLayer::_wndToWorld(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLayer, "UNNn")
  RKMetaVec3D<float> wnd{state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f)};
  RKMetaVec3D<float> point;
  RKMetaVec3D<float> direction;
  self->WndToWorld(wnd, point, direction);
  state.PushFloat(point.x);
  state.PushFloat(point.y);
  state.PushFloat(point.z);
  state.PushFloat(direction.x);
  state.PushFloat(direction.y);
  state.PushFloat(direction.z);
  return 6;
}

// worldToWnd(x, y, z = 0) -> window x, y, z
int KAMOLayer::_worldToWnd(lua_State* L) {
  KAMO_LUA_SETUP(KAMOLayer, "UNNn")
  RKMetaVec3D<float> world{state.GetFloat(2, 0.0f), state.GetFloat(3, 0.0f), state.GetFloat(4, 0.0f)};
  // z defaults to 0; the result keeps the projected depth as its third value.
  RKMetaVec3D<float> wnd = self->WorldToWnd(world);
  state.PushFloat(wnd.x);
  state.PushFloat(wnd.y);
  state.PushFloat(wnd.z);
  return 3;
}
