// The partition result buffer: growth, sort keys for every sort mode, the
// stable radix sort (ties, negative zero, more results than 16-bit counters
// hold), the box-order sort and the best result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "scene/KAMOPartitionResultBuffer.h"
#include "scene/KAMOProp.h"
#include "util/RKRadixSort.h"

namespace {

using Buffer = KAMOPartitionResultBuffer;

// One gathered result: priority, location and (for key modes) the key; the
// sub-prim id records the gather position.
struct Gathered {
  // Signed priority; the priority modes sort by it, and the vector mode weighs it.
  int32_t priority = 0;
  // Location passed with the result, which is also the point box; the x, y and z modes sort on
  // these values.
  float x = 0, y = 0, z = 0;
  // Key passed as is; the key modes and FindBest read it.
  uint32_t key = 0;
};

// One buffer serves each whole test, so every gather must Reset first; all results share the
// single prop.
class PartitionResultTest : public ::testing::Test {
 protected:
  // Pushes each item with its index as the sub-prim id and a point box at its location, so Order()
  // reports gather positions.
  void Gather(const std::vector<Gathered>& items) {
    buffer.Reset();
    for (uint32_t i = 0; i < items.size(); ++i) {
      const Gathered& g = items[i];
      RKBox box;
      box.Init(RKMetaVec3D<float>{g.x, g.y, g.z});
      buffer.PushResult(prop, g.key, i, g.priority, {g.x, g.y, g.z}, box);
    }
  }

  // The gather positions in result order, as "a,b,c".
  std::string Order() const {
    std::string out;
    for (uint32_t i = 0; i < buffer.GetCount(); ++i) {
      if (i) out += ",";
      out += std::to_string(buffer.GetResult(i).mSubPrimID);
    }
    return out;
  }

  // Keys must be computed before Sort. xs, ys, zs and ps are the weights that vector mode applies
  // to x, y, z and priority.
  std::string SortBy(uint32_t mode, const std::vector<Gathered>& items, float xs = 0, float ys = 0, float zs = 0,
                     float ps = 1) {
    Gather(items);
    buffer.ComputeSortKeys(mode, xs, ys, zs, ps);
    buffer.Sort(mode);
    return Order();
  }

  KAMOProp prop;
  Buffer buffer;
};

// Builders that set one field and leave the others zero.
Gathered P(int32_t priority) { return {priority, 0, 0, 0, 0}; }
Gathered X(float x) { return {0, x, 0, 0, 0}; }
Gathered Y(float y) { return {0, 0, y, 0, 0}; }
Gathered Z(float z) { return {0, 0, 0, z, 0}; }
Gathered K(uint32_t key) { return {0, 0, 0, 0, key}; }

}  // namespace

TEST_F(PartitionResultTest, EverySortModeOrdersItsKeyStably) {
  // -0.0f must sort below +0.0f, although the two compare equal as floats.
  const float nz = -0.0f;
  const int32_t lo = std::numeric_limits<int32_t>::min();
  // Descending negates priorities as 32-bit integers. -lo wraps to lo, still the smallest key, so
  // lo comes first, then hi (key -hi), then -1 (key 1).
  const int32_t hi = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* name;
    uint32_t mode;
    std::vector<Gathered> items;
    const char* order;
  };
  const Case cases[] = {
      {"none keeps gather order", Buffer::SORT_NONE, {P(5), P(9), P(1)}, "0,1,2"},
      {"priority ascending, ties in gather order",
       Buffer::SORT_PRIORITY_ASCENDING,
       {P(5), P(9), P(1), P(9)},
       "2,0,1,3"},
      {"priority descending, ties in gather order",
       Buffer::SORT_PRIORITY_DESCENDING,
       {P(5), P(9), P(1), P(9)},
       "1,3,0,2"},
      {"priority: the whole i32 range",
       Buffer::SORT_PRIORITY_ASCENDING,
       {P(-3), P(hi), P(lo + 1), P(0), P(lo)},
       "4,2,0,3,1"},
      {"priority descending: the negated INT32_MIN wraps to itself and comes first",
       Buffer::SORT_PRIORITY_DESCENDING,
       {P(lo), P(hi), P(-1)},
       "0,1,2"},
      {"x ascending, -0 below +0", Buffer::SORT_X_ASCENDING, {X(-2.5f), X(0.0f), X(nz), X(3.0f)}, "0,2,1,3"},
      {"x descending", Buffer::SORT_X_DESCENDING, {X(-2.5f), X(0.0f), X(nz), X(3.0f)}, "3,1,2,0"},
      {"x ascending, ties", Buffer::SORT_X_ASCENDING, {X(1.0f), X(-1.0f), X(1.0f), X(-1.0f)}, "1,3,0,2"},
      {"y ascending", Buffer::SORT_Y_ASCENDING, {Y(7.0f), Y(-1e30f), Y(0.5f)}, "1,2,0"},
      {"y descending", Buffer::SORT_Y_DESCENDING, {Y(7.0f), Y(-1e30f), Y(0.5f)}, "0,2,1"},
      {"z ascending", Buffer::SORT_Z_ASCENDING, {Z(2.0f), Z(-2.0f), Z(1.0f)}, "1,2,0"},
      {"z descending", Buffer::SORT_Z_DESCENDING, {Z(2.0f), Z(-2.0f), Z(1.0f)}, "0,2,1"},
      {"key mode: the gathered keys", Buffer::SORT_KEY_ASCENDING, {K(300), K(2), K(70000), K(2)}, "1,3,0,2"},
      {"key mode descending: the keys negated as integers",
       Buffer::SORT_KEY_DESCENDING,
       {K(300), K(2), K(70000)},
       "2,0,1"},
      {"descending iso sorts by the unchanged keys",
       Buffer::SORT_ISO | Buffer::SORT_FLAG_DESCENDING,
       {K(5), K(1), K(3)},
       "1,2,0"},
      {"unknown modes keep the keys and sort by them", 9, {K(5), K(1), K(3)}, "1,2,0"},
  };
  // Each case runs a fresh gather, key computation and sort.
  for (const Case& c : cases) EXPECT_EQ(SortBy(c.mode, c.items), c.order) << c.name;
}

TEST_F(PartitionResultTest, VectorModeWeighsLocationAndPriority) {
  // x + 2y + 10 priority: 3 + 0 + 10 = 13, 0 + 4 + 0 = 4, -1 + 0 + 20 = 19, 4 + 0 + 0 = 4.
  std::vector<Gathered> items = {{1, 3, 0, 9, 0}, {0, 0, 2, 9, 0}, {2, -1, 0, 9, 0}, {0, 4, 0, 9, 0}};
  // Ascending order is 4, 4, 13, 19, with the two 4s kept in gather order. The z weight of 0 makes
  // every z of 9 count for nothing.
  EXPECT_EQ(SortBy(Buffer::SORT_VECTOR_ASCENDING, items, 1, 2, 0, 10), "1,3,0,2");
  // Descending order still keeps the tied 4s in gather order, 1 before 3.
  EXPECT_EQ(SortBy(Buffer::SORT_VECTOR_DESCENDING, items, 1, 2, 0, 10), "2,0,1,3");
}

TEST_F(PartitionResultTest, FloatKeysOrderAsTheFloats) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> spread(-1e6f, 1e6f);
  // Signed zeros, subnormals and infinities, plus 200 seeded random values.
  std::vector<float> values = {
      -0.0f, 0.0f, -1e-40f, 1e-40f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  for (int i = 0; i < 200; ++i) values.push_back(spread(random));
  for (float a : values) {
    // Each value is compared against -0, +0 and two random values. Strict < and > skip equal
    // pairs, so -0 against +0 is checked separately below.
    for (float b : {values[0], values[1], values[7], values[50]}) {
      if (a < b) {
        EXPECT_LT(Buffer::FloatKey(a), Buffer::FloatKey(b)) << a << " " << b;
      }
      if (a > b) {
        EXPECT_GT(Buffer::FloatKey(a), Buffer::FloatKey(b)) << a << " " << b;
      }
    }
  }
  // The signed zeros get adjacent keys, -0 directly below +0.
  EXPECT_EQ(Buffer::FloatKey(-0.0f) + 1, Buffer::FloatKey(0.0f));
}

// One byte value shared by more than 65,535 keys overflowed 16-bit counters.
TEST_F(PartitionResultTest, MoreResultsThanSixteenBitCountersHoldSortStably) {
  const uint32_t count = 70000;
  // 70,000 equal priorities put more than 65,535 results into one counter bucket.
  std::vector<Gathered> items(count, P(5));
  items[count - 1] = P(1);
  items[40000] = P(-7);
  // -7 (position 40000) and 1 (position 69999) come first, then the rest in gather order; that
  // makes exactly these 16 characters.
  EXPECT_EQ(SortBy(Buffer::SORT_PRIORITY_ASCENDING, items).substr(0, 16), "40000,69999,0,1,");
  ASSERT_EQ(buffer.GetCount(), count);
  // From result 2 on, the positions must strictly increase.
  uint32_t previous = buffer.GetResult(2).mSubPrimID;
  for (uint32_t i = 3; i < count; ++i) {
    uint32_t position = buffer.GetResult(i).mSubPrimID;
    ASSERT_LT(previous, position) << "ties keep gather order, at " << i;
    previous = position;
  }

  // Random keys against a stable sort of the same keys.
  std::mt19937 random(11);
  items.clear();
  // Priorities in -50000..49999, from a fixed seed so the run repeats.
  for (uint32_t i = 0; i < count; ++i) items.push_back(P(static_cast<int32_t>(random() % 100000) - 50000));
  SortBy(Buffer::SORT_PRIORITY_DESCENDING, items);
  std::vector<uint32_t> expected(count);
  for (uint32_t i = 0; i < count; ++i) expected[i] = i;
  // std::stable_sort with > gives descending order with ties in gather order, which the radix sort
  // must match.
  std::stable_sort(expected.begin(), expected.end(),
                   [&](uint32_t a, uint32_t b) { return items[a].priority > items[b].priority; });
  for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(buffer.GetResult(i).mSubPrimID, expected[i]) << i;
}

TEST_F(PartitionResultTest, TheRadixSortSkipsWhatIsOrderedOrShared) {
  struct Record {
    uint32_t mKey;
    int tag;
  };
  // Keys already in order, including a tie, need no pass.
  Record main[4] = {{0x0100, 0}, {0x0200, 1}, {0x0300, 2}, {0x0300, 3}};
  Record swap[4];
  // RadixSort32 returns whichever array ends up holding the sorted records, so callers must use
  // that pointer.
  EXPECT_EQ(RadixSort32(main, swap, 4), main) << "ordered keys stay in place";
  Record lowByte[3] = {{0x1203, 0}, {0x1201, 1}, {0x1202, 2}};
  Record* sorted = RadixSort32(lowByte, swap, 3);
  EXPECT_EQ(sorted, swap) << "keys that differ in one byte take one pass";
  // Tags packed into one number: sorted order 1, 2, 0 reads as 120.
  EXPECT_EQ(sorted[0].tag * 100 + sorted[1].tag * 10 + sorted[2].tag, 120);
  // These keys differ in two bytes: one pass goes into swap and one comes back.
  Record twoBytes[3] = {{0x0203, 0}, {0x0101, 1}, {0x0102, 2}};
  sorted = RadixSort32(twoBytes, swap, 3);
  EXPECT_EQ(sorted, twoBytes) << "two passes end where they started";
  EXPECT_EQ(sorted[0].tag * 100 + sorted[1].tag * 10 + sorted[2].tag, 120);
  // With zero records, main comes back untouched.
  EXPECT_EQ(RadixSort32(main, swap, 0), main);
}

TEST_F(PartitionResultTest, StorageGrowsInBlocksKeepingTheResults) {
  std::vector<Gathered> items(512, P(0));
  Gather(items);
  // 512 results fill the first block exactly.
  EXPECT_EQ(buffer.GetCapacity(), 512u);
  RKBox box{};
  // The 513th push raises capacity to 1024 and keeps the earlier results.
  buffer.PushResult(prop, 0, 512, 0, {0, 0, 0}, box);
  EXPECT_EQ(buffer.GetCapacity(), 1024u);
  EXPECT_EQ(buffer.GetResult(511).mSubPrimID, 511u);
  // Pushes 513 through 1024 bring the count to 1025, past 1024, so capacity doubles to 2048.
  for (uint32_t i = 513; i <= 1024; ++i) buffer.PushResult(prop, 0, i, 0, {0, 0, 0}, box);
  EXPECT_EQ(buffer.GetCapacity(), 2048u) << "doubling";
  EXPECT_EQ(buffer.GetResult(1024).mSubPrimID, 1024u);
  buffer.Reset();
  EXPECT_EQ(buffer.GetCount(), 0u);
  EXPECT_EQ(buffer.GetCapacity(), 2048u) << "a reset keeps the storage";
}

TEST_F(PartitionResultTest, IsoSortPutsBoxesBeyondOthersAfterThem) {
  auto gatherBoxes = [&](const std::vector<RKBox>& boxes) {
    buffer.Reset();
    // Every result has key 99 and location zero, so only the boxes decide the order.
    for (uint32_t i = 0; i < boxes.size(); ++i) buffer.PushResult(prop, 99, i, 0, {0, 0, 0}, boxes[i]);
    buffer.ComputeSortKeys(Buffer::SORT_ISO, 0, 0, 0, 0);
    buffer.Sort(Buffer::SORT_ISO);
    return Order();
  };
  auto box = [](float x0, float y0, float z0, float x1, float y1, float z1) {
    RKBox b;
    b.min.Init(x0, y0, z0);
    b.max.Init(x1, y1, z1);
    return b;
  };
  const RKBox left = box(0, 0, 0, 1, 1, 1), right = box(2, 0, 0, 3, 1, 1);
  // left lies wholly below right on x, so it comes first whatever the gather order.
  EXPECT_EQ(gatherBoxes({right, left}), "1,0");
  EXPECT_EQ(gatherBoxes({left, right}), "0,1");
  EXPECT_EQ(buffer.GetResult(1).mKey, 1u) << "keys become positions";
  // An overlapping box waits, then goes with its next decided neighbour.
  const RKBox middle = box(0.5f, 0, 0, 2.5f, 1, 1), far = box(5, 0, 0, 6, 1, 1);
  // middle overlaps left: the order is left, then middle, then far.
  EXPECT_EQ(gatherBoxes({middle, far, left}), "2,0,1");
  // Here left and right are placed first, then middle, then far.
  EXPECT_EQ(gatherBoxes({far, middle, right, left}), "3,2,1,0");
}

TEST_F(PartitionResultTest, FindBestTakesTheFirstLargestKey) {
  KAMOProp props[3];
  buffer.Reset();
  // An empty buffer gives nullptr.
  EXPECT_EQ(buffer.FindBest(), nullptr);
  const uint32_t keys[] = {3, 7, 7};
  RKBox box{};
  // Each result gets its own prop, so the returned pointer shows which one won.
  for (int i = 0; i < 3; ++i) buffer.PushResult(props[i], keys[i], 0, 0, {0, 0, 0}, box);
  // Keys 3, 7, 7: the first 7 wins, which is props[1].
  EXPECT_EQ(buffer.FindBest(), &props[1]);
}
