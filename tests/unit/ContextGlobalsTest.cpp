/*
 * Tests for KAMOContextGlobals, a per-context table of global objects indexed by a class id
 * assigned once per type for the whole process. Create builds a table and makes it current. Get
 * and Affirm work on the current table; Affirm constructs the object on first use. The Probe types
 * record each teardown phase in gShutdownLog. This lets the test check that all closing callbacks
 * run first, highest id first, and that shutdown and deletion then follow per object in the same
 * order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/KAMOContextGlobals.h"

namespace {

// Shared by every Probe instantiation; it is cleared before Destroy so that only teardown entries
// remain in it.
std::vector<std::string> gShutdownLog;

// Each N is a distinct type, so each receives its own class id and slot.
template <int N>
struct Probe : KAMOGlobalClassBase {
  void OnContextClosing() override {
    gShutdownLog.push_back("closing " + std::to_string(N));
    // Every entry still works while the context closes.
    EXPECT_EQ(KAMOContextGlobals::Get<Probe<N>>(), this);
    EXPECT_NE(KAMOContextGlobals::Get<Probe<1>>(), nullptr);
    EXPECT_TRUE(KAMOContextGlobals::CurrentIsShuttingDown());
  }
  void OnContextShutdown() override { gShutdownLog.push_back("shutdown " + std::to_string(N)); }
  ~Probe() override {
    gShutdownLog.push_back("delete " + std::to_string(N));
    // Lower ids are still reachable; this entry refuses to come back.
    if (N == 2) {
      EXPECT_NE(KAMOContextGlobals::Get<Probe<1>>(), nullptr);
      // While its own destructor runs, Probe<2>'s slot is marked invalid, so Affirm returns null
      // instead of creating the object again.
      EXPECT_EQ(KAMOContextGlobals::Affirm<Probe<2>>(), nullptr);
      EXPECT_FALSE(KAMOContextGlobals::IsValid<Probe<2>>());
    }
  }
};

}  // namespace

TEST(KAMOContextGlobals, IdsTablesAndShutdownOrder) {
  KAMOContextGlobals* table = KAMOContextGlobals::Create();
  EXPECT_EQ(KAMOContextGlobals::Current(), table);

  // Get takes the id but creates nothing; Affirm creates in that slot.
  EXPECT_EQ(KAMOContextGlobals::Get<Probe<1>>(), nullptr);
  // The id was already assigned by the Get call above; table size 0 shows that no slot exists yet.
  uint32_t id1 = KAMOContextGlobals::GetClassId<Probe<1>>();
  EXPECT_EQ(table->Size(), 0u);
  Probe<1>* one = KAMOContextGlobals::Affirm<Probe<1>>();
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(KAMOContextGlobals::Get<Probe<1>>(), one);
  EXPECT_EQ(KAMOContextGlobals::Affirm<Probe<1>>(), one);
  // The size covers the id in whole chunks: id1 = 5 gives 32 and id1 = 40 gives 64. Ids are per
  // process, so id1 depends on the tests that ran before.
  EXPECT_EQ(table->Size(), (id1 / 32 + 1) * 32) << "chunks of 32 up to the id (ids count for the process)";

  KAMOContextGlobals::Affirm<Probe<2>>();
  uint32_t id2 = KAMOContextGlobals::GetClassId<Probe<2>>();
  EXPECT_EQ(id2, id1 + 1);

  // A second context: same ids, its own objects; destroying it leaves the first alone.
  KAMOContextGlobals* second = KAMOContextGlobals::Create();
  Probe<1>* otherOne = KAMOContextGlobals::Affirm<Probe<1>>();
  EXPECT_NE(otherOne, one);
  EXPECT_EQ(KAMOContextGlobals::GetClassId<Probe<1>>(), id1);
  KAMOContextGlobals::Destroy(second);
  // Destroying the current table leaves no current context, so SetCurrent is needed before the
  // first table can be used again.
  EXPECT_EQ(KAMOContextGlobals::Current(), nullptr);
  KAMOContextGlobals::SetCurrent(table);
  EXPECT_EQ(KAMOContextGlobals::Get<Probe<1>>(), one);

  gShutdownLog.clear();
  KAMOContextGlobals::Destroy(table);
  std::vector<std::string> expected = {"closing 2", "closing 1", "shutdown 2", "delete 2", "shutdown 1", "delete 1"};
  EXPECT_EQ(gShutdownLog, expected);
  EXPECT_EQ(KAMOContextGlobals::Current(), nullptr);
}

TEST(KAMOContextGlobals, GrowsInChunksOf32WithEmptyValidEntries) {
  KAMOContextGlobals* table = KAMOContextGlobals::Create();
  // GrowInChunks rounds up to the chunk that holds the index: index 0 gives 32, index 31 stays at
  // 32, and index 40 gives 64.
  table->GrowInChunks(0, 32);
  EXPECT_EQ(table->Size(), 32u);
  table->GrowInChunks(31, 32);
  EXPECT_EQ(table->Size(), 32u);
  table->GrowInChunks(40, 32);
  EXPECT_EQ(table->Size(), 64u);
  for (uint32_t i = 0; i < table->Size(); ++i) {
    // Entries added by growth start valid and empty, so Affirm can fill them.
    EXPECT_TRUE((*table)[i].valid);
    EXPECT_EQ((*table)[i].object, nullptr);
  }
  KAMOContextGlobals::Destroy(table);
  KAMOContextGlobals::Destroy(table);  // no longer known: left alone
}
