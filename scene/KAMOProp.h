// The prop: a deck item or a grid drawn with a render state of its own.
#pragma once

#include <cstdint>

#include "deck/KAMOGridSpace.h"
#include "gfx/KAMOBlendMode.h"
#include "gfx/KAMORenderable.h"
#include "scene/KAMOColor.h"
#include "scene/KAMOTransform.h"
#include "script/KAMORetainedPtr.h"
#include "util/RKBox.h"
#include "util/RKList.h"
#include "util/RKMetaRect.h"
#include "util/RKMetaVec.h"

class KAMODeck;
class KAMODeckRemapper;
class KAMOGfxState;
class KAMOGrid;
class KAMOPartition;
class KAMOPartitionCell;
class KAMOPartitionLevel;
class KAMOPartitionResultBuffer;
class KAMOScissorRect;
class KAMOShader;
class KAMOSurfaceSampler2D;

// The placed, coloured, drawable object of a scene: a transform and a colour
// that draws one item of a deck, or a whole grid of deck items, with a render
// state of its own. Its node update rebuilds the world bounds and re-files it
// in its partition, which layers ask for the props in view; a layer then
// sorts the props and calls each one's Draw. Subclasses (layers, text boxes,
// particle systems) supply their own bounds and drawing through the virtual
// slots below.
//
// Partition bookkeeping: the partition owns the partition, cell and level
// pointers, the cell link and the priority it hands out; the prop only reads
// them, except SetPartition and SetWorldBounds, which call the partition.
class KAMOProp : public KAMOTransform, public KAMOColor, public KAMORenderable {
  KAMO_LUA_FACTORY_CLASS(KAMOProp)

 public:
  enum Attribute : uint32_t {
    ATTR_INDEX = 0,
    ATTR_PARTITION,
    ATTR_SHADER,
    ATTR_BLEND_MODE,
    ATTR_LOCAL_VISIBLE,
    ATTR_VISIBLE,
    INHERIT_VISIBLE,
    INHERIT_FRAME,
    FRAME_TRAIT,
    TOTAL_ATTRIBUTES,
  };

  enum Flag : uint32_t {
    FLAGS_OVERRIDE_BOUNDS = 1,
    FLAGS_EXPAND_FOR_SORT = 2,
    FLAGS_BILLBOARD = 4,
    FLAGS_LOCAL_VISIBLE = 8,
    FLAGS_VISIBLE = 16,
  };

  // What GetModelBounds found, and how the partition files the prop.
  enum BoundsStatus : uint32_t {
    BOUNDS_EMPTY = 0,   // no bounds: filed with the empties, never gathered
    BOUNDS_GLOBAL = 1,  // unbounded: every query gathers it
    BOUNDS_OK = 2,      // the box
  };

  // The priority of a prop that has none yet.
  static constexpr int32_t UNKNOWN_PRIORITY = INT32_MIN;
  // The sub-prim id of a result or draw that stands for the whole prop.
  static constexpr int32_t NO_SUBPRIM_ID = -1;

  // The prop's membership in its cell's prop list; data is the prop.
  using CellLink = RKListLink<KAMOProp*>;
  using CellList = RKList<KAMOProp*>;

  KAMOProp();
  ~KAMOProp() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  bool HandleAttrOp(uint32_t attrId, KAMOAttrOp& op, uint32_t opCode) override;
  void SerializeState(KAMOLuaState& state, KAMOSerializer& serializer) override;
  void DeserializeState(KAMOLuaState& state, KAMODeserializer& deserializer) override;

  // The renderable's draw: the whole prop.
  void Render() override { Draw(NO_SUBPRIM_ID); }

  // The model-space bounds into box; the status says whether there are any.
  virtual uint32_t GetModelBounds(RKBox& box);
  virtual void Draw(int32_t subPrimID);
  virtual void DrawDebug(int32_t subPrimID);
  virtual void GatherSurfaces(KAMOSurfaceSampler2D& sampler);
  // Whether the world point lies in the model bounds grown by pad.
  virtual bool Inside(float x, float y, float z, float pad);

  // Flags 8 (local visible) and 16 (visible, inherited) both set.
  bool IsVisible() const {
    return (mFlags & (FLAGS_LOCAL_VISIBLE | FLAGS_VISIBLE)) == (FLAGS_LOCAL_VISIBLE | FLAGS_VISIBLE);
  }
  // Moves the prop into a partition (out of its old one) or, for null, out of
  // its partition.
  void SetPartition(KAMOPartition* partition);
  // Stores the normalised world box and re-files the prop in its partition
  // (a box that is a single point counts as no bounds).
  void SetWorldBounds(const RKBox& box, uint32_t status);
  const RKBox& GetWorldBounds() const { return mWorldBounds; }
  RKMetaVec3D<float> GetWorldLoc() const;
  // Loads the prop's shader, texture, pen colour, cull, depth, blend and
  // scissor state into the graphics device.
  void ApplyGfxState();
  // Pushes the prop's results for a query with the given key: one for the
  // prop, or one per shown grid cell for a prop that expands for sort.
  void AddQueryResults(KAMOPartitionResultBuffer& buffer, uint32_t key);
  // The rectangle of the partition cell under the prop and the same grown by
  // half a cell; false (both zero) outside a level cell. Defined beside the
  // partition levels (scene/KAMOPartition.cpp), which own the cell geometry.
  bool GetCellRect(RKMetaRect<float>* cell, RKMetaRect<float>* grown);
  // The inclusive range of grid cells the device's view volume covers;
  // false (c0 and c1 as they were) when the view misses the prop's z = 0
  // plane or there is no grid.
  bool GetGridCellRange(KAMOCellCoord& c0, KAMOCellCoord& c1);

  // Partition bookkeeping (maintained by the partition and its cells).
  KAMOPartition* GetPartition() const { return mPartition; }
  void SetPartitionPtr(KAMOPartition* partition) { mPartition = partition; }
  KAMOPartitionCell* GetCell() const { return mCell; }
  void SetCell(KAMOPartitionCell* cell) { mCell = cell; }
  KAMOPartitionLevel* GetLevel() const { return mLevel; }
  void SetLevel(KAMOPartitionLevel* level) { mLevel = level; }
  CellLink& GetCellLink() { return mCellLink; }
  int32_t GetPriority() const { return mPriority; }
  void SetPriority(int32_t priority) { mPriority = priority; }
  uint32_t GetQueryMask() const { return mQueryMask; }
  void SetQueryMask(uint32_t mask) { mQueryMask = mask; }

  // Members and state, as the script methods set them.
  uint32_t GetFlags() const { return mFlags; }
  void SetFlag(uint32_t flag, bool on);
  KAMODeck* GetDeck() const { return mDeck.Get(); }
  // Also takes the deck's query mask (0 without a deck).
  void SetDeck(KAMODeck* deck);
  KAMOGrid* GetGrid() const { return mGrid.Get(); }
  void SetGrid(KAMOGrid* grid);
  uint32_t GetIndex() const { return mIndex; }
  void SetIndex(uint32_t index);
  KAMODeckRemapper* GetRemapper() const { return mRemapper; }
  void SetRemapper(KAMODeckRemapper* remapper);
  KAMOShader* GetShader() const { return mShader; }
  // From scripts the shader is a dependency; through ATTR_SHADER it is only retained.
  void SetShader(KAMOShader* shader, bool asDependency);
  KAMOGfxState* GetTexture() const { return mTexture.Get(); }
  void SetTexture(KAMOGfxState* texture);
  KAMOTransformBase* GetUVTransform() const { return mUVTransform; }
  void SetUVTransform(KAMOTransformBase* transform);
  KAMOScissorRect* GetScissorRect() const { return mScissorRect.Get(); }
  void SetScissorRect(KAMOScissorRect* rect);
  const KAMOBlendMode& GetBlendMode() const { return mBlendMode; }
  void SetBlendMode(const KAMOBlendMode& mode);
  void SetCullMode(uint32_t mode) { mCullMode = mode; }
  void SetDepthTest(uint32_t func) { mDepthTest = func; }
  void SetDepthMask(bool on) { mDepthMask = on; }
  void SetGridScale(float x, float y) { mGridScale.Init(x, y); }
  // The override box (not reordered) with flag 1 set.
  void SetBounds(const RKBox& box);
  void ClearBounds();
  void SetVisible(bool on);
  // Inherits the parent's colour, transform and visibility; null (or the
  // prop itself, which would feed its values back into itself) clears them.
  void SetParent(KAMONode* parent);

 protected:
  void OnRecompute() override;

 private:
  void DrawItem();
  void DrawGrid(int32_t subPrimID);
  void LoadWorldTransform();
  // SetWorldBounds for a box already in order.
  void FileWorldBounds(const RKBox& box, uint32_t status);
  // Replaces a dependency member: node-only links follow the member.
  template <typename T>
  void SetDependency(T*& member, T* object);

  static int _getBounds(lua_State* L);
  static int _getDims(lua_State* L);
  static int _getGrid(lua_State* L);
  static int _getIndex(lua_State* L);
  static int _getPriority(lua_State* L);
  static int _getWorldBounds(lua_State* L);
  static int _inside(lua_State* L);
  static int _isVisible(lua_State* L);
  static int _setBillboard(lua_State* L);
  static int _setBlendEquation(lua_State* L);
  static int _setBlendMode(lua_State* L);
  static int _setBounds(lua_State* L);
  static int _setCullMode(lua_State* L);
  static int _setDeck(lua_State* L);
  static int _setDepthMask(lua_State* L);
  static int _setDepthTest(lua_State* L);
  static int _setExpandForSort(lua_State* L);
  static int _setGrid(lua_State* L);
  static int _setGridScale(lua_State* L);
  static int _setIndex(lua_State* L);
  static int _setParent(lua_State* L);
  static int _setPriority(lua_State* L);
  static int _setRemapper(lua_State* L);
  static int _setScissorRect(lua_State* L);
  static int _setShader(lua_State* L);
  static int _setTexture(lua_State* L);
  static int _setUVTransform(lua_State* L);
  static int _setVisible(lua_State* L);

  // What the node update of a moved prop reads and writes comes first, next
  // to the transform and colour it also works on: the fewer cache lines an
  // update touches, the more props a step moves.
  KAMOPartition* mPartition = nullptr;  // not retained: the partition retains the prop
  KAMOPartitionCell* mCell = nullptr;
  KAMOPartitionLevel* mLevel = nullptr;
  RKBox mWorldBounds{};
  uint32_t mFlags = FLAGS_LOCAL_VISIBLE | FLAGS_VISIBLE;
  uint32_t mIndex = 1;
  KAMORetainedPtr<KAMODeck> mDeck;
  KAMODeckRemapper* mRemapper = nullptr;  // retained, a dependency
  KAMORetainedPtr<KAMOGrid> mGrid;
  CellLink mCellLink;
  uint32_t mQueryMask = 0xFFFFFFFFu;
  int32_t mPriority = UNKNOWN_PRIORITY;
  RKMetaVec2D<float> mGridScale{1.0f, 1.0f};
  KAMOShader* mShader = nullptr;  // retained
  KAMORetainedPtr<KAMOGfxState> mTexture;
  KAMOTransformBase* mUVTransform = nullptr;  // retained, a dependency
  KAMORetainedPtr<KAMOScissorRect> mScissorRect;
  uint32_t mCullMode = 0;
  uint32_t mDepthTest = 0;
  bool mDepthMask = true;
  KAMOBlendMode mBlendMode;
  RKBox mBoundsOverride{};
};
