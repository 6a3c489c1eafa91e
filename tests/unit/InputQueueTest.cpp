// The input record queue: packed little-endian fields, short reads, replays.
#include <gtest/gtest.h>

#include "sim/KAMOInputQueue.h"

namespace {

TEST(InputQueueTest, FieldsArePackedLittleEndianAndReadBack) {
  KAMOInputQueue queue;
  queue.WriteU8(0xAB);
  queue.WriteU32(0x01020304);
  queue.WriteS32(-2);
  queue.WriteF32(1.5f);
  queue.WriteF64(-0.25);
  // Every field is stored with no padding or tags between them: 1 + 4 + 4 + 4 + 8 gives 21 bytes.
  EXPECT_EQ(queue.GetLength(), 1u + 4 + 4 + 4 + 8);

  queue.BeginReplay();
  EXPECT_EQ(queue.ReadU8(), 0xAB);
  // The byte after the U8 is the first byte of the U32 0x01020304, so reading 0x04 shows the low
  // byte comes first; Skip(3) then passes over 03 02 01.
  EXPECT_EQ(queue.ReadU8(), 0x04) << "lowest byte first";
  queue.Skip(3);
  EXPECT_EQ(queue.ReadS32(), -2);
  EXPECT_EQ(queue.ReadF32(), 1.5f);
  EXPECT_EQ(queue.ReadF64(), -0.25);
  EXPECT_FALSE(queue.HasUnreadRecords());
  EXPECT_EQ(queue.ReadU32(), 0u) << "nothing left: reads as 0";
  queue.EndReplay();
  // EndReplay drops the records that were replayed.
  EXPECT_EQ(queue.GetLength(), 0u);
}

TEST(InputQueueTest, AFieldCutShortReadsAsZeroAndEndsTheReplay) {
  KAMOInputQueue queue;
  queue.WriteU8(1);
  queue.WriteU8(2);
  queue.BeginReplay();
  // Only two bytes remain and a U32 needs four, so it reads 0 and ends the replay; a later Skip
  // past the end changes nothing.
  EXPECT_EQ(queue.ReadU32(), 0u);
  EXPECT_FALSE(queue.HasUnreadRecords());
  queue.Skip(100);
  EXPECT_FALSE(queue.HasUnreadRecords());
  queue.EndReplay();
}

TEST(InputQueueTest, RecordsWrittenDuringAReplayWaitForTheNext) {
  KAMOInputQueue queue;
  for (uint32_t i = 0; i < 1000; ++i) queue.WriteU32(i);  // past one chunk
  queue.BeginReplay();
  EXPECT_EQ(queue.ReadU32(), 0u);
  queue.WriteU32(777);
  uint32_t last = 0;
  while (queue.HasUnreadRecords()) last = queue.ReadU32();
  EXPECT_EQ(last, 999u) << "the replay stops where it began";
  queue.EndReplay();
  // Only the 4-byte record written during the replay is left.
  EXPECT_EQ(queue.GetLength(), 4u);
  queue.BeginReplay();
  EXPECT_EQ(queue.ReadU32(), 777u);
  queue.EndReplay();
}

}  // namespace
