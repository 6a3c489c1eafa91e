/*
 * Unit tests for three containers. RKLeanArray keeps its surviving elements across Init and
 * Resize, and falls back to a null buffer at size zero or when a request is too large. RKLeanStack
 * grows its storage in whole blocks of its second template argument. RKList is an intrusive doubly
 * linked list whose links record the list that owns them. Each test runs the public calls in
 * sequence and checks sizes, contents and link pointers after every step.
 */
#include <gtest/gtest.h>

#include <string>

#include "util/RKLeanStack.h"
#include "util/RKList.h"

TEST(RKLeanArray, InitResizeAndClear) {
  RKLeanArray<int> a;
  EXPECT_EQ(a.Size(), 0u);
  EXPECT_EQ(a.Data(), nullptr);
  a.Init(4);
  // Values 0, 10, 20 and 30 are written so the later Resize calls can be checked for keeping them.
  for (uint32_t i = 0; i < 4; ++i) a[i] = static_cast<int>(i * 10);
  a.Resize(6);
  ASSERT_EQ(a.Size(), 6u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(a[i], static_cast<int>(i * 10));
  // Shrinking keeps the leading elements, so a[1] is still 1 * 10.
  a.Resize(2);
  ASSERT_EQ(a.Size(), 2u);
  EXPECT_EQ(a[1], 10);
  // Init(0) gives the storage up entirely rather than keeping an empty buffer.
  a.Init(0);
  EXPECT_EQ(a.Size(), 0u);
  EXPECT_EQ(a.Data(), nullptr);
  a.Init(3);
  a.Resize(0);
  EXPECT_EQ(a.Size(), 0u);
  EXPECT_EQ(a.Data(), nullptr);
}

TEST(RKLeanArray, OversizedRequestFailsEmpty) {
  RKLeanArray<uint64_t> a;
  a.Init(0x40000000u);  // 8 GiB does not fit in 32 bits of bytes
  // A refused allocation leaves the array empty, not partly sized.
  EXPECT_EQ(a.Size(), 0u);
  EXPECT_EQ(a.Data(), nullptr);
}

TEST(RKLeanArray, ElementsWithDestructorsSurviveResize) {
  // Run under the sanitizers, this also shows no element leaks on growth.
  RKLeanArray<std::string> a;
  a.Init(2);
  a[0] = std::string(100, 'x');
  a[1] = "short";
  a.Resize(5);
  EXPECT_EQ(a[0], std::string(100, 'x'));
  EXPECT_EQ(a[1], "short");
  // Elements added by growth are default-constructed, so the new strings are empty.
  EXPECT_TRUE(a[4].empty());
  a.Resize(1);
  EXPECT_EQ(a[0], std::string(100, 'x'));
}

TEST(RKLeanStack, GrowsInBlocksAndKeepsAFreeSlot) {
  RKLeanStack<int, 8> s;
  s.Push(0);
  // Size reports capacity, not the element count: the first push allocates one whole block of 8.
  EXPECT_EQ(s.Size(), 8u);
  for (int i = 1; i < 7; ++i) s.Push(i);
  EXPECT_EQ(s.Size(), 8u);
  s.Push(7);  // fills the last slot: grows first
  EXPECT_EQ(s.Size(), 16u);
  // Top counts the pushed elements (8), while capacity has doubled, so a free slot always stays
  // above the top.
  EXPECT_EQ(s.Top(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(s[i], i);

  s.Reset();
  EXPECT_EQ(s.Top(), 0u);
  EXPECT_EQ(s.Size(), 16u);  // the block stays for reuse

  // With capacity 16, SetTop(20) grows the stack to the next block boundary above 20, which is 24.
  s.SetTop(20);
  EXPECT_EQ(s.Top(), 20u);
  EXPECT_EQ(s.Size(), 24u);

  RKLeanStack<int, 32> t;
  for (int i = 0; i < 31; ++i) t.Push(i);
  EXPECT_EQ(t.Size(), 32u);
  // With blocks of 32, the first 31 pushes fit; the 32nd would fill the last slot, so the stack
  // grows to 64.
  t.Push(31);
  EXPECT_EQ(t.Size(), 64u);
}

// The link lives inside the item and its data points back to the item, so lists never allocate
// nodes.
struct Item {
  int id;
  RKListLink<Item*> link;
  explicit Item(int i) : id(i) { link.data = this; }
};

static std::string order(const RKList<Item*>& list) {
  std::string out;
  for (auto* link = list.Head(); link; link = link->next) out += std::to_string(link->data->id);
  std::string back;
  // Walking from the tail and inserting each digit at the front must rebuild the forward string;
  // ids here are single digits.
  for (auto* link = list.Tail(); link; link = link->prev) back.insert(back.begin(), '0' + link->data->id);
  EXPECT_EQ(out, back) << "forward and backward links disagree";
  return out;
}

TEST(RKList, PushRemoveMoveAndClear) {
  Item a(1), b(2), c(3);
  RKList<Item*> first, second;
  first.PushBack(a.link);
  first.PushBack(b.link);
  first.PushBack(c.link);
  EXPECT_EQ(order(first), "123");
  EXPECT_EQ(first.Count(), 3u);

  // Pushing the current tail again changes neither the order nor the count.
  first.PushBack(c.link);  // the tail again: unchanged
  EXPECT_EQ(order(first), "123");
  EXPECT_EQ(first.Count(), 3u);

  first.PushBack(a.link);  // moves to the tail
  EXPECT_EQ(order(first), "231");

  // Pushing a link that belongs to another list first unlinks it there, so first's count drops to
  // 2.
  second.PushBack(b.link);  // moves between lists
  EXPECT_EQ(order(first), "31");
  EXPECT_EQ(first.Count(), 2u);
  EXPECT_EQ(order(second), "2");
  EXPECT_EQ(b.link.list, &second);

  first.Remove(b.link);  // not in this list: nothing happens
  EXPECT_EQ(order(second), "2");

  first.Remove(c.link);  // the head
  EXPECT_EQ(order(first), "1");
  // Removing the head clears the new head's prev pointer.
  EXPECT_EQ(first.Head()->prev, nullptr);
  first.Remove(a.link);  // the only link
  EXPECT_EQ(first.Head(), nullptr);
  EXPECT_EQ(first.Tail(), nullptr);
  EXPECT_EQ(first.Count(), 0u);

  second.PushBack(a.link);
  // Clear detaches every link and nulls its list pointer, so b can later join first again.
  second.Clear();
  EXPECT_EQ(second.Count(), 0u);
  EXPECT_EQ(a.link.list, nullptr);
  EXPECT_EQ(b.link.list, nullptr);
  first.PushBack(b.link);
  EXPECT_EQ(order(first), "2");
}
