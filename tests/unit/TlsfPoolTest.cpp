/*
 * Tests the pool allocator laid over a caller-supplied byte area: creation limits, request
 * rounding, merging of freed neighbours, the free-list search, exhaustion, Realloc in place and by
 * moving, a long random workload, and the rk_ heap calls routed through an installed pool. Walk
 * reports each block's payload address, size and used flag, in address order as the tests rely on.
 * Check returns null while the pool's invariants hold and a description otherwise. The fixture
 * makes a fresh 256 KiB pool per test and records its free bytes right after creation, so tests
 * can prove that every freed byte came back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "util/RKHeap.h"
#include "util/TlsfPool.h"

namespace {

struct BlockInfo {
  uintptr_t payload;
  size_t size;
  bool used;
};

std::vector<BlockInfo> blocksOf(const TlsfPool* pool) {
  std::vector<BlockInfo> blocks;
  // The callback is a capture-free lambda, so it converts to a plain function pointer, and the
  // result vector travels through the void* user argument.
  TlsfPool::Walk(
      pool,
      [](void* payload, size_t size, bool used, void* user) {
        static_cast<std::vector<BlockInfo>*>(user)->push_back({reinterpret_cast<uintptr_t>(payload), size, used});
      },
      &blocks);
  return blocks;
}

size_t freeBytes(const TlsfPool* pool) {
  size_t total = 0;
  // Only free blocks count, by payload size, so the total drops by each used block's payload plus
  // its header.
  for (const BlockInfo& b : blocksOf(pool)) total += b.used ? 0 : b.size;
  return total;
}

bool isAligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % TlsfPool::kAlignment == 0; }

#define EXPECT_CONSISTENT(pool) EXPECT_EQ(TlsfPool::Check(pool), nullptr)

class TlsfPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    area_.resize(256 * 1024);
    pool_ = TlsfPool::Create(area_.data(), area_.size());
    ASSERT_NE(pool_, nullptr);
    // The baseline is a single free block over the whole area; later tests compare against it to
    // show nothing leaked.
    initialFree_ = freeBytes(pool_);
  }

  std::vector<unsigned char> area_;
  TlsfPool* pool_ = nullptr;
  size_t initialFree_ = 0;
};

TEST(TlsfPoolCreate, NeedsRoomForControlAndOneBlock) {
  static unsigned char area[64 * 1024];
  EXPECT_EQ(TlsfPool::Create(nullptr, sizeof area), nullptr);
  // Sixteen bytes cannot hold the pool's control data plus one block, so Create refuses.
  EXPECT_EQ(TlsfPool::Create(area, 16), nullptr);
  // An odd start still yields aligned payloads and one free block over the rest.
  TlsfPool* pool = TlsfPool::Create(area + 3, sizeof area - 3);
  ASSERT_NE(pool, nullptr);
  EXPECT_CONSISTENT(pool);
  std::vector<BlockInfo> blocks = blocksOf(pool);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_FALSE(blocks[0].used);
  // More than half the area remains usable, so the control data and alignment take less than half
  // of 64 KiB.
  EXPECT_GT(blocks[0].size, sizeof area / 2);
  void* p = TlsfPool::Malloc(pool, 1);
  EXPECT_TRUE(isAligned(p));
  EXPECT_TRUE(TlsfPool::Owns(pool, p));
  // One past the area's end and a stack address both fall outside the pool's range.
  EXPECT_FALSE(TlsfPool::Owns(pool, area + sizeof area));
  EXPECT_FALSE(TlsfPool::Owns(pool, &pool));
}

TEST_F(TlsfPoolTest, RequestsRoundToAlignedBlockSizes) {
  struct Case {
    size_t request;
    size_t payload;
  };
  // A used block costs one word; spans are multiples of 16.
  const Case cases[] = {{1, 24}, {13, 24}, {24, 24}, {25, 40}, {40, 40}, {41, 56}, {1000, 1000}, {1001, 1016}};
  for (const Case& c : cases) {
    void* p = TlsfPool::Malloc(pool_, c.request);
    ASSERT_NE(p, nullptr) << c.request;
    EXPECT_TRUE(isAligned(p)) << c.request;
    EXPECT_EQ(TlsfPool::BlockSize(p), c.payload) << c.request;
    // Writing the whole requested length and then calling Check shows that the payload never
    // overlaps a neighbouring header.
    std::memset(p, 0xA5, c.request);
    EXPECT_CONSISTENT(pool_);
  }
}

TEST_F(TlsfPoolTest, ZeroAndHugeRequestsFail) {
  // kMaxRequest itself is refused, so the limit is exclusive. SIZE_MAX - 7 plus the 8-byte header
  // wraps to 0, so it must be rejected before any rounding.
  for (size_t size : {size_t{0}, TlsfPool::kMaxRequest, TlsfPool::kMaxRequest + 1, SIZE_MAX, SIZE_MAX - 7}) {
    EXPECT_EQ(TlsfPool::Malloc(pool_, size), nullptr) << size;
  }
  // Valid, but larger than the pool.
  EXPECT_EQ(TlsfPool::Malloc(pool_, area_.size()), nullptr);
  // Failed requests leave the free space untouched, and freeing null does nothing.
  EXPECT_EQ(freeBytes(pool_), initialFree_);
  TlsfPool::Free(pool_, nullptr);
  EXPECT_CONSISTENT(pool_);
}

TEST_F(TlsfPoolTest, FreeingNeighboursInAnyOrderMergesThem) {
  int order[] = {0, 1, 2};
  do {
    void* p[3];
    for (void*& q : p) q = TlsfPool::Malloc(pool_, 100);
    void* guard = TlsfPool::Malloc(pool_, 100);  // keeps the three apart from the free tail
    // The test permutes the free order through all six orders, and merging must come out the same
    // each time.
    size_t payloads = 0;
    for (void* q : p) payloads += TlsfPool::BlockSize(q);
    for (int i : order) {
      TlsfPool::Free(pool_, p[i]);
      EXPECT_CONSISTENT(pool_);
    }
    std::vector<BlockInfo> blocks = blocksOf(pool_);
    // The three blocks are the merged free run, the used guard, and the free tail after it.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].payload, reinterpret_cast<uintptr_t>(p[0]));
    EXPECT_FALSE(blocks[0].used);
    // Each 100-byte request gets a 112-byte span with 104 bytes of payload. Merging three spans
    // into one frees two header words: 3 × 104 + 16 = 328.
    EXPECT_EQ(blocks[0].size, payloads + 2 * sizeof(size_t));
    EXPECT_TRUE(blocks[1].used);
    TlsfPool::Free(pool_, guard);
    // Freeing the guard joins the merged run and the tail, leaving one block as at creation.
    EXPECT_EQ(blocksOf(pool_).size(), 1u);
    EXPECT_EQ(freeBytes(pool_), initialFree_);
  } while (std::next_permutation(order, order + 3));
}

TEST_F(TlsfPoolTest, SearchNeverPicksTooSmallABlockOfTheSameClass) {
  // Spans 1024 and 1040 share one list; a free 1016-byte block sits there
  // between used blocks, and a 1032-byte request must pass it by.
  void* before = TlsfPool::Malloc(pool_, 16);
  void* small = TlsfPool::Malloc(pool_, 1016);
  void* after = TlsfPool::Malloc(pool_, 16);
  // 1016 + 8 is exactly 1024, so this block has the smaller of the two spans.
  ASSERT_EQ(TlsfPool::BlockSize(small), 1016u);
  TlsfPool::Free(pool_, small);
  void* larger = TlsfPool::Malloc(pool_, 1032);
  ASSERT_NE(larger, nullptr);
  // The 1032 request needs a 1040 span. Taking the first block of the shared list would hand out a
  // block that is too small.
  EXPECT_NE(larger, small);
  EXPECT_GE(TlsfPool::BlockSize(larger), 1032u);
  // An exact fit is reused.
  EXPECT_EQ(TlsfPool::Malloc(pool_, 1016), small);
  EXPECT_CONSISTENT(pool_);
  // Freeing everything must merge back to the baseline free total.
  for (void* p : {before, small, after, larger}) TlsfPool::Free(pool_, p);
  EXPECT_EQ(freeBytes(pool_), initialFree_);
}

TEST_F(TlsfPoolTest, ExhaustionFailsUntilSomethingIsFreed) {
  std::vector<void*> blocks;
  while (void* p = TlsfPool::Malloc(pool_, 4024)) blocks.push_back(p);
  ASSERT_GT(blocks.size(), 50u);
  EXPECT_EQ(TlsfPool::Malloc(pool_, 4024), nullptr);
  EXPECT_CONSISTENT(pool_);
  TlsfPool::Free(pool_, blocks[10]);
  // After exhaustion the leftover tail is smaller than one span, so the freed slot is the only fit
  // and is reused.
  EXPECT_EQ(TlsfPool::Malloc(pool_, 4024), blocks[10]);
  for (void* p : blocks) TlsfPool::Free(pool_, p);
  EXPECT_EQ(blocksOf(pool_).size(), 1u);
}

TEST_F(TlsfPoolTest, ReallocEdgeCases) {
  // Null allocates; size 0 frees.
  void* p = TlsfPool::Realloc(pool_, nullptr, 50);
  ASSERT_NE(p, nullptr);
  // Realloc to size 0 frees the block and returns null, as freeBytes back at the baseline shows.
  EXPECT_EQ(TlsfPool::Realloc(pool_, p, 0), nullptr);
  EXPECT_EQ(freeBytes(pool_), initialFree_);
  EXPECT_EQ(TlsfPool::Realloc(pool_, nullptr, 0), nullptr);

  // Too large a request, or more than the pool holds: null, block unchanged.
  p = TlsfPool::Malloc(pool_, 64);
  std::memset(p, 0x5C, 64);
  EXPECT_EQ(TlsfPool::Realloc(pool_, p, TlsfPool::kMaxRequest), nullptr);
  EXPECT_EQ(TlsfPool::Realloc(pool_, p, area_.size()), nullptr);
  // 64 + 8 rounds to an 80-byte span, so the block's 72-byte payload and its bytes survive both
  // refused resizes.
  EXPECT_EQ(TlsfPool::BlockSize(p), 72u);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(static_cast<unsigned char*>(p)[i], 0x5C);
  EXPECT_CONSISTENT(pool_);
  TlsfPool::Free(pool_, p);
  EXPECT_EQ(freeBytes(pool_), initialFree_);
}

TEST_F(TlsfPoolTest, ReallocGrowsInPlaceIntoAFreeNeighbourElseMoves) {
  auto fill = [](void* p, size_t n, int seed) {
    for (size_t i = 0; i < n; ++i) static_cast<unsigned char*>(p)[i] = static_cast<unsigned char>(seed + i);
  };
  auto holds = [](void* p, size_t n, int seed) {
    for (size_t i = 0; i < n; ++i) {
      if (static_cast<unsigned char*>(p)[i] != static_cast<unsigned char>(seed + i)) return false;
    }
    return true;
  };
  void* a = TlsfPool::Malloc(pool_, 200);
  void* b = TlsfPool::Malloc(pool_, 200);
  void* c = TlsfPool::Malloc(pool_, 200);
  fill(a, 200, 1);
  TlsfPool::Free(pool_, b);

  // b's room is free: a grows over it in place, and keeps its bytes.
  EXPECT_EQ(TlsfPool::Realloc(pool_, a, 380), a);
  EXPECT_TRUE(holds(a, 200, 1));
  EXPECT_CONSISTENT(pool_);
  // Shrinking stays in place and gives the tail back.
  size_t freeBefore = freeBytes(pool_);
  EXPECT_EQ(TlsfPool::Realloc(pool_, a, 100), a);
  // 100 needs only a 112-byte span, so the rest of the merged room returns as free.
  EXPECT_GT(freeBytes(pool_), freeBefore);
  EXPECT_TRUE(holds(a, 100, 1));
  EXPECT_CONSISTENT(pool_);
  // Now c is a's used neighbour beyond the free gap: growing past the gap moves.
  void* moved = TlsfPool::Realloc(pool_, a, 1000);
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(moved, a);
  EXPECT_TRUE(holds(moved, 100, 1));
  EXPECT_CONSISTENT(pool_);

  for (void* p : {moved, c}) TlsfPool::Free(pool_, p);
  // Freeing the moved block and c merges everything into one block again.
  EXPECT_EQ(blocksOf(pool_).size(), 1u);
}

// Random allocations, frees and reallocs; every live block keeps its own byte
// pattern, so any overlap or lost copy shows, and the invariants hold after
// every step.
TEST_F(TlsfPoolTest, RandomWorkloadKeepsInvariantsAndContents) {
  struct Live {
    unsigned char* p;
    size_t size;
    unsigned char tag;
  };
  // A fixed seed makes every run take the same steps, so a failing step number can be reproduced.
  std::mt19937 random(20240611u);
  std::vector<Live> live;
  // Sizes up to 40000 against a 256 KiB pool make it run full now and then, which the failure
  // count at the end relies on.
  auto pickSize = [&]() -> size_t {
    switch (random() % 4) {
      case 0:
        return 1 + random() % 32;
      case 1:
        return 1 + random() % 512;
      case 2:
        return 1 + random() % 4096;
      default:
        return 1 + random() % 40000;
    }
  };
  auto intact = [](const Live& l) {
    for (size_t i = 0; i < l.size; ++i) {
      if (l.p[i] != static_cast<unsigned char>(l.tag + i)) return false;
    }
    return true;
  };
  auto stamp = [](Live& l) {
    for (size_t i = 0; i < l.size; ++i) l.p[i] = static_cast<unsigned char>(l.tag + i);
  };
  size_t failures = 0;
  for (int step = 0; step < 20000; ++step) {
    unsigned action = random() % 10;
    // The test allocates when nothing is live or about 40% of the time, frees about 30%, and
    // reallocs the rest.
    if (live.empty() || action < 4) {
      Live l{nullptr, pickSize(), static_cast<unsigned char>(random())};
      l.p = static_cast<unsigned char*>(TlsfPool::Malloc(pool_, l.size));
      if (!l.p) {
        ++failures;
        continue;
      }
      ASSERT_TRUE(isAligned(l.p));
      ASSERT_GE(TlsfPool::BlockSize(l.p), l.size);
      stamp(l);
      live.push_back(l);
    } else if (action < 7) {
      size_t i = random() % live.size();
      ASSERT_TRUE(intact(live[i])) << "step " << step;
      TlsfPool::Free(pool_, live[i].p);
      // Swapping in the last entry removes it in constant time, since the order of live blocks
      // does not matter.
      live[i] = live.back();
      live.pop_back();
    } else {
      Live& l = live[random() % live.size()];
      size_t size = pickSize();
      auto* q = static_cast<unsigned char*>(TlsfPool::Realloc(pool_, l.p, size));
      if (!q) {
        ++failures;
        // A failed Realloc must leave the old block and its bytes as they were.
        ASSERT_TRUE(intact(l)) << "step " << step;
        continue;
      }
      l.p = q;
      // After a move only the smaller of the old and new sizes is copied, so only those bytes are
      // checked before restamping at the new size.
      l.size = std::min(l.size, size);
      ASSERT_TRUE(intact(l)) << "step " << step;
      l.size = size;
      stamp(l);
    }
    const char* problem = TlsfPool::Check(pool_);
    ASSERT_EQ(problem, nullptr) << "step " << step;
  }
  EXPECT_GT(failures, 0u);  // the pool did run full now and then
  for (const Live& l : live) {
    ASSERT_TRUE(intact(l));
    TlsfPool::Free(pool_, l.p);
  }
  EXPECT_CONSISTENT(pool_);
  EXPECT_EQ(blocksOf(pool_).size(), 1u);
  EXPECT_EQ(freeBytes(pool_), initialFree_);
}

TEST(RKHeapPool, InstalledPoolServesNewDeleteAndCalloc) {
  alignas(16) static unsigned char area[64 * 1024];
  // This block is taken from the C heap before the pool is installed, so rk_free later has to send
  // it back there.
  void* fromCHeap = rk_malloc(32);
  TlsfPool* pool = TlsfPool::Create(area, sizeof area);
  ASSERT_NE(pool, nullptr);
  RKMemoryPool record{pool};

  // No assertion while the pool is installed: the test framework allocates.
  rk_memory_pool = &record;
  int* numbers = new int[100];
  // Owns alone is not enough here, so the array's whole extent is also checked against the area.
  bool newInPool = TlsfPool::Owns(pool, numbers) && reinterpret_cast<unsigned char*>(numbers) >= area &&
                   reinterpret_cast<unsigned char*>(numbers + 100) <= area + sizeof area;
  delete[] numbers;
  unsigned char* dirty = static_cast<unsigned char*>(rk_malloc(256));
  std::memset(dirty, 0xEE, 256);
  rk_free(dirty);
  unsigned char* zeroed = static_cast<unsigned char*>(rk_calloc(16, 16));
  bool callocZeroed = zeroed && std::all_of(zeroed, zeroed + 256, [](unsigned char b) { return b == 0; });
  // SIZE_MAX / 8 × 16 overflows size_t, so rk_calloc must refuse it rather than allocate a wrapped
  // small size.
  void* overflow = rk_calloc(SIZE_MAX / 8, 16);
  zeroed = static_cast<unsigned char*>(rk_realloc(zeroed, 4000));
  bool reallocInPool = TlsfPool::Owns(pool, zeroed);
  rk_free(zeroed);
  rk_free(fromCHeap);  // taken before the pool: back to the C heap, not into the pool
  // Check and Walk run while the pool is still installed, and their results are kept for the
  // assertions after it is removed.
  const char* problem = TlsfPool::Check(pool);
  size_t blocks = 0;
  TlsfPool::Walk(
      pool, [](void*, size_t, bool, void* user) { ++*static_cast<size_t*>(user); }, &blocks);
  rk_memory_pool = nullptr;

  EXPECT_TRUE(newInPool);
  EXPECT_TRUE(callocZeroed);
  EXPECT_EQ(overflow, nullptr);
  EXPECT_TRUE(reallocInPool);
  EXPECT_EQ(problem, nullptr);
  // One block means every allocation made in the pool while it was installed was freed and merged
  // back.
  EXPECT_EQ(blocks, 1u);
  // Uninstalled: the C heap again.
  void* after = rk_malloc(16);
  EXPECT_FALSE(TlsfPool::Owns(pool, after));
  rk_free(after);
}

}  // namespace
