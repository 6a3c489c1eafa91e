#pragma once

#include <cstdint>
#include <vector>

#include "gfx/KAMOClearableView.h"
#include "scene/KAMOProp.h"
#include "util/RKMatrix4.h"
#include "util/RKMetaRect.h"
#include "util/RKMetaVec.h"

class KAMOCamera;
class KAMOGfxDevice;
class KAMOPartition;
class KAMOViewport;

// Draws a scene: the props of its partition, seen through its camera, mapped
// into its viewport, in the order of its sort mode. A layer is itself a prop
// (placed, coloured, hidden, even filed in another layer's partition; its
// colour tints all it draws) and a clearable view that can clear its
// rectangle first (it clears nothing until asked). It also turns window
// points into world rays and back, and finds the zoom that fits a rectangle
// into its viewport.
//
// A layer drawn while it is already drawing (layers filed in each other's
// partitions) is skipped; a layer drawn inside another one puts the outer
// layer's view back when it is done, and draws from its own copy of the
// sorted results, since every gather shares one result buffer.
class KAMOLayer : public KAMOClearableView, public virtual KAMOProp {
  KAMO_LUA_FACTORY_CLASS(KAMOLayer)

 public:
  // Sort modes; bit 31 asks for descending order.
  static constexpr uint32_t SORT_DESCENDING = 0x80000000u;
  enum SortMode : uint32_t {
    SORT_NONE = 0,
    SORT_ISO = 1,
    SORT_PRIORITY_ASCENDING = 3,
    SORT_X_ASCENDING = 4,
    SORT_Y_ASCENDING = 5,
    SORT_Z_ASCENDING = 6,
    SORT_VECTOR_ASCENDING = 7,
  };
  // The query mask a layer gathers with, and its own as a prop.
  static constexpr uint32_t DRAW_QUERY_MASK = 3;

  KAMOLayer();
  ~KAMOLayer() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  void Render() override { Draw(-1); }
  uint32_t GetModelBounds(RKBox& out) override;
  void Draw(int32_t subPrimId) override;

  KAMOCamera* GetCamera() const { return camera_.Get(); }
  void SetCamera(KAMOCamera* camera) { camera_.Set(*this, camera); }
  KAMOViewport* GetViewport() const { return viewport_.Get(); }
  void SetViewport(KAMOViewport* viewport) { viewport_.Set(*this, viewport); }
  // The partition whose props the layer draws (not the one the layer itself
  // may be filed in, which is the prop's).
  KAMOPartition* GetLayerPartition() const { return partition_.Get(); }
  void SetLayerPartition(KAMOPartition* partition) { partition_.Set(*this, partition); }
  // A new partition, bound to a script object at once, when there is none.
  KAMOPartition* AffirmPartition();

  void SetParallax(float x, float y, float z) { parallax_.Init(x, y, z); }
  const RKMetaVec3D<float>& GetParallax() const { return parallax_; }
  void ShowDebugLines(bool show) { showDebugLines_ = show; }
  bool IsShowingDebugLines() const { return showDebugLines_; }
  uint32_t GetSortMode() const { return sortMode_; }
  void SetSortMode(uint32_t mode) { sortMode_ = mode; }
  // x, y, z and priority factors of the vector sort.
  const RKMetaVec4D<float>& GetSortScale() const { return sortScale_; }
  void SetSortScale(float x, float y, float z, float priority) { sortScale_.Init(x, y, z, priority); }
  bool IsPartitionCull2D() const { return partitionCull2D_; }
  void SetPartitionCull2D(bool on) { partitionCull2D_ = on; }

  // Files a prop in the partition (made on demand) and schedules it; the
  // layer itself is refused.
  void InsertProp(KAMOProp* prop);
  void RemoveProp(KAMOProp* prop);

  // The camera's view (translation scaled by the parallax), or the identity.
  void GetViewMtx(RKMatrix4& out) const;
  // The camera's projection for the viewport, or the viewport's own.
  void GetProjMtx(RKMatrix4& out) const;
  // World to window coordinates, then through the layer's own transform.
  void GetWorldToWndMtx(RKMatrix4& out) const;
  // A window point as a world point and a unit direction into the scene.
  void WndToWorld(const RKMetaVec3D<float>& wnd, RKMetaVec3D<float>& point, RKMetaVec3D<float>& direction) const;
  RKMetaVec3D<float> WorldToWnd(const RKMetaVec3D<float>& world) const;
  // The zoom at which the rectangle fills the viewport within the pads; 1
  // without a camera or a viewport.
  float GetFitting(const RKMetaRect<float>& rect, float hPad, float vPad) const;

  bool IsDrawing() const { return drawing_; }

 private:
  struct DrawItem {
    KAMOProp* prop;
    int32_t subPrimId;
  };

  // The view rectangle, scissor, transforms, billboard and view volume.
  void ApplyView(KAMOGfxDevice& device) const;
  void ApplyTransforms(KAMOGfxDevice& device) const;
  // The physics world's debug shapes over the props; none can be set yet.
  void DrawPhysicsDebug(KAMOGfxDevice& device);
  // Gathers, sorts and copies the visible props into drawList_; the count.
  uint32_t GatherDrawList(KAMOGfxDevice& device);
  void DrawProps(KAMOGfxDevice& device);
  // Lets go of the props held for the draw.
  void ReleaseDrawList();

  static int _clear(lua_State* L);
  static int _getFitting(lua_State* L);
  static int _getPartition(lua_State* L);
  static int _getSortMode(lua_State* L);
  static int _getSortScale(lua_State* L);
  static int _insertProp(lua_State* L);
  static int _removeProp(lua_State* L);
  static int _setCamera(lua_State* L);
  static int _setCpSpace(lua_State* L);
  static int _setParallax(lua_State* L);
  static int _setPartition(lua_State* L);
  static int _setPartitionCull2D(lua_State* L);
  static int _setSortMode(lua_State* L);
  static int _setSortScale(lua_State* L);
  static int _setViewport(lua_State* L);
  static int _showDebugLines(lua_State* L);
  static int _wndToWorld(lua_State* L);
  static int _worldToWnd(lua_State* L);

  KAMORetainedPtr<KAMOCamera> camera_;
  KAMORetainedPtr<KAMOViewport> viewport_;
  KAMORetainedPtr<KAMOPartition> partition_;
  RKMetaVec3D<float> parallax_{1.0f, 1.0f, 1.0f};
  bool showDebugLines_ = true;
  uint32_t sortMode_ = SORT_PRIORITY_ASCENDING;
  // Only the vector sort reads it; setSortScale's own defaults.
  RKMetaVec4D<float> sortScale_{0.0f, 0.0f, 0.0f, 1.0f};
  bool partitionCull2D_ = true;

  bool drawing_ = false;
  std::vector<DrawItem> drawList_;
  // Counts every layer draw, so an outer layer sees that one ran inside it.
  static inline uint64_t sDrawSerial_ = 0;
};
