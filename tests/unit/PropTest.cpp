// Props built by scripts in a started engine context: the world bounds their
// node updates keep (which scripts only see through a partition), and the
// surface sampler a prop's surface gathering receives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "host/Baso.h"
#include "host/HostModules.h"
#include "scene/KAMOPartitionResultBuffer.h"
#include "scene/KAMOProp.h"
#include "scene/KAMOSurfaceSampler2D.h"
#include "scene/KAMOTransform.h"
#include "script/KAMOLuaState.h"
#include "sim/KAMONodeMgr.h"

namespace {

// Each test gets a fresh engine: SetUp starts the app, creates a context, registers the host
// modules and takes the Lua state, and TearDown finalises the app, so no scripts, props or nodes
// carry from one test to the next.
class PropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baso_app_initialize();
    baso_create_context();
    host_init_modules();
    L = baso_get_lua_state();
    ASSERT_NE(L, nullptr);
  }
  void TearDown() override { baso_app_finalize(); }

  // A failing chunk leaves its error message on the stack top; it is reported as a non-fatal
  // failure and popped so the stack stays balanced for the next call.
  void Run(const char* chunk) {
    if (luaL_dostring(L, chunk) != 0) {
      ADD_FAILURE() << lua_tostring(L, -1);
      lua_pop(L, 1);
    }
  }

  // The global's value is popped whatever GetObject made of it, so the stack is balanced; the
  // pointer may be null, which WorldBoundsOf checks.
  KAMOProp* Global(const char* name) {
    lua_getglobal(L, name);
    KAMOLuaState state(L);
    KAMOProp* prop = state.GetObject<KAMOProp>(-1, false);
    lua_pop(L, 1);
    return prop;
  }

  // One node pass, as a simulation step runs it.
  void Update() { KAMONodeMgr::Get()->Update(); }

  // Six %g values joined as min x,y,z then a colon then max x,y,z, so whole numbers print without
  // decimals and tests compare plain strings.
  static std::string Box(const RKBox& box) {
    char text[128];
    std::snprintf(text, sizeof text, "%g,%g,%g:%g,%g,%g", box.min.x, box.min.y, box.min.z, box.max.x, box.max.y,
                  box.max.z);
    return text;
  }

  // A node pass runs first because script changes such as setLoc or setParent only reach
  // GetWorldBounds after an update.
  std::string WorldBoundsOf(const char* name) {
    Update();
    KAMOProp* prop = Global(name);
    return prop ? Box(prop->GetWorldBounds()) : "no prop";
  }

  lua_State* L = nullptr;
};

}  // namespace

TEST_F(PropTest, WorldBoundsFollowMovesAndParents) {
  Run(R"(
    deck = KAMOGfxQuad2D.new()
    deck:setRect(-10, -5, 10, 5)
    prop = KAMOProp.new()
    prop:setDeck(deck)
    prop:setLoc(100, 50)
  )");
  // The deck rect -10..10 by -5..5 moved to (100, 50) gives x 90..110 and y 45..55.
  EXPECT_EQ(WorldBoundsOf("prop"), "90,45,0:110,55,0");
  Run("prop:setRot(0, 0, 90)");
  // A quarter turn swaps the half extents 10 and 5, so x is 100 ± 5 and y is 50 ± 10.
  EXPECT_EQ(WorldBoundsOf("prop"), "95,40,0:105,60,0") << "the box of the turned corners";
  Run("prop:setRot(0, 0, 0) prop:setScl(-2, 1)");
  // A scale of -2 on x doubles the half width to 20 and mirrors it; the box still has min below
  // max, 80..120.
  EXPECT_EQ(WorldBoundsOf("prop"), "80,45,0:120,55,0") << "normalised after a mirroring scale";
  Run("prop:setScl(1, 1) prop:setIndex(0x20000001)");
  EXPECT_EQ(WorldBoundsOf("prop"), "90,45,0:110,55,0") << "a flipped item";

  Run("parent = KAMOProp.new() parent:setLoc(1000, 0) parent:setScl(2, 2) prop:setParent(parent)");
  // The child's box 90..110 by 45..55 is doubled by the parent's scale to 180..220 by 90..110,
  // then moved 1000 along x.
  EXPECT_EQ(WorldBoundsOf("prop"), "1180,90,0:1220,110,0");
  Run("parent:setLoc(2000, 0)");
  EXPECT_EQ(WorldBoundsOf("prop"), "2180,90,0:2220,110,0") << "a parent's move reaches the child in the same pass";
  Run("grandparent = KAMOTransform.new() grandparent:setLoc(0, -100) parent:setParent(grandparent)");
  // The grandparent's -100 on y moves 90..110 down to -10..10; x keeps the parent's 2000 move.
  EXPECT_EQ(WorldBoundsOf("prop"), "2180,-10,0:2220,10,0") << "down a chain, through a plain transform";
  Run("prop:setParent(nil)");
  EXPECT_EQ(WorldBoundsOf("prop"), "90,45,0:110,55,0") << "back to its own place";

  Run("prop:setBounds(4, 3, 0, -4, -3, 0)");
  // The override corners (4, 3) and (-4, -3) are taken as -4..4 by -3..3 around the prop's place
  // (100, 50).
  EXPECT_EQ(WorldBoundsOf("prop"), "96,47,0:104,53,0") << "a reversed override box, normalised";
  Run("prop:setBounds() prop:setDeck(nil)");
  // setBounds with no arguments drops the override, and with the deck gone the box is the
  // zero-size point at (100, 50).
  EXPECT_EQ(WorldBoundsOf("prop"), "100,50,0:100,50,0") << "no bounds: the point at the prop's place";
}

TEST_F(PropTest, AGridPropIsBoundedByItsFrameUnlessItRepeats) {
  Run(R"(
    grid = KAMOGrid.new()
    grid:initRectGrid(4, 2, 10, 10)
    prop = KAMOProp.new()
    prop:setGrid(grid)
    prop:setLoc(-5, 0)
  )");
  // Four cells of 10 across and two of 10 up give a 40 by 20 frame, starting at the prop's place
  // (-5, 0).
  EXPECT_EQ(WorldBoundsOf("prop"), "-5,0,0:35,20,0");
  RKBox box;
  EXPECT_EQ(Global("prop")->GetModelBounds(box), KAMOProp::BOUNDS_OK);
  Run("grid:setRepeat(true, false)");
  // Once the grid repeats along x its model bounds no longer report a finite box but
  // BOUNDS_GLOBAL.
  EXPECT_EQ(Global("prop")->GetModelBounds(box), KAMOProp::BOUNDS_GLOBAL);
}

// The device's view volume starts as the clip cube, world [-1, 1] on every
// axis: a grid of 4 x 4 half-unit cells at (-1, -1) fills it.
TEST_F(PropTest, AGridPropThatExpandsForSortYieldsOneResultPerShownTile) {
  // Three tiles are set, at cells (1, 1), (2, 1) and (4, 4); the tile value at (2, 1) is the one
  // the later message calls hidden.
  Run(R"(
    grid = KAMOGrid.new()
    grid:initRectGrid(4, 4, 0.5, 0.5)
    grid:setTile(1, 1, 1)
    grid:setTile(2, 1, 0x80000001)
    grid:setTile(4, 4, 1)
    prop = KAMOProp.new()
    prop:setDeck(KAMOGfxQuad2D.new())
    prop:setGrid(grid)
    prop:setLoc(-1, -1)
    prop:setPriority(4)
  )");
  Update();
  KAMOProp* prop = Global("prop");
  ASSERT_NE(prop, nullptr);
  KAMOPartitionResultBuffer buffer;
  // The second argument becomes each result's key, which the expanded results below carry as 9.
  prop->AddQueryResults(buffer, 9);
  ASSERT_EQ(buffer.GetCount(), 1u) << "one result for the whole prop unless it expands";
  // The single whole-prop result uses 0xFFFFFFFF as its sub-prim id and the prop's full bounds,
  // the clip cube -1..1.
  EXPECT_EQ(buffer.GetResult(0).mSubPrimID, 0xFFFFFFFFu);
  EXPECT_EQ(Box(buffer.GetResult(0).mBounds), "-1,-1,0:1,1,0");

  Run("prop:setExpandForSort(true)");
  buffer.Reset();
  prop->AddQueryResults(buffer, 9);
  ASSERT_EQ(buffer.GetCount(), 2u) << "empty cells and the hidden tile yield nothing";
  const KAMOPartitionResult& first = buffer.GetResult(0);
  const KAMOPartitionResult& last = buffer.GetResult(1);
  // Sub-prim ids are zero-based cell indices over the 4-wide grid: cell (1, 1) is 0 and cell (4,
  // 4) is 3 + 3 * 4 = 15.
  EXPECT_EQ(first.mSubPrimID, 0u);
  EXPECT_EQ(last.mSubPrimID, 15u);
  EXPECT_EQ(first.mKey, 9u);
  EXPECT_EQ(last.mPriority, 4);
  // Each result sits at its cell's centre: -1 + 0.25 = -0.75 for the first cell, and -1 + 3 * 0.5
  // + 0.25 = 0.75 for the last row.
  EXPECT_FLOAT_EQ(first.mLoc.x, -0.75f);
  EXPECT_FLOAT_EQ(last.mLoc.y, 0.75f);
  EXPECT_EQ(Box(first.mBounds), "-1,-1,0:-0.5,-0.5,0") << "the item scaled to the tile, at the cell";
  EXPECT_EQ(Box(last.mBounds), "0.5,0.5,0:1,1,0");
}

// With an identity sampler matrix, the local rect is the world rect itself until a source prim is
// set; then it is the world rect's box in that prim's space.
TEST(KAMOSurfaceSampler2D, TheLocalRectIsTheWorldRectInThePrimsSpace) {
  KAMOSurfaceSampler2D sampler;
  RKMetaRect<float> world;
  world.Init(-1, -1, 1, 1);
  RKAffine3x4 samplerMtx;
  samplerMtx.Ident();
  sampler.Init(world, samplerMtx);
  EXPECT_EQ(sampler.GetLocalRect().xMin, -1.0f) << "no source prim: the world rect";
  EXPECT_EQ(sampler.GetLocalRect().yMax, 1.0f);

  KAMOTransform prim;
  // Turned by 45 degrees, a corner of the unit square such as (1, 1) lands on an axis at distance
  // √2, so every side of the local box is at ±√2.
  prim.SetRot(0, 0, 45);
  prim.BuildTransforms();
  sampler.SetSourcePrim(&prim);
  const float r = std::sqrt(2.0f);
  EXPECT_NEAR(sampler.GetLocalRect().xMin, -r, 1e-5f);
  EXPECT_NEAR(sampler.GetLocalRect().xMax, r, 1e-5f);
  EXPECT_NEAR(sampler.GetLocalRect().yMin, -r, 1e-5f);
  EXPECT_NEAR(sampler.GetLocalRect().yMax, r, 1e-5f);
  EXPECT_EQ(sampler.GetSourcePrim(), &prim);

  // Clearing the source prim brings the local rect back to the world rect.
  sampler.SetSourcePrim(nullptr);
  EXPECT_EQ(sampler.GetLocalRect().xMax, 1.0f);
  EXPECT_EQ(sampler.GetSourcePrim(), nullptr);
}
