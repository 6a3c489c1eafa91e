// Attribute operations on each value kind, and attribute ids.
#include <gtest/gtest.h>

#include <vector>

#include "sim/KAMOAttrOp.h"

namespace {

struct Vec3 {
  float x, y, z;
};
struct Thing {};

TEST(AttrOpTest, FloatKindFollowsEachOpCode) {
  KAMOAttrOp op;
  EXPECT_EQ(op.Apply(1.0f, KAMOAttrOp::GET, KAMOAttrOp::ATTR_READ_WRITE), 1.0f);
  EXPECT_TRUE(op.Holds<float>());
  EXPECT_EQ(op.GetValue(0.0f), 1.0f);
  EXPECT_EQ(op.GetFlags(), KAMOAttrOp::ATTR_READ_WRITE);

  op.SetValue(0.5f);
  EXPECT_EQ(op.Apply(1.0f, KAMOAttrOp::ADD, KAMOAttrOp::ATTR_READ_WRITE), 1.5f);
  EXPECT_EQ(op.Apply(1.0f, KAMOAttrOp::SET, KAMOAttrOp::ATTR_READ_WRITE), 0.5f);
  EXPECT_EQ(op.Apply(3.0f, KAMOAttrOp::CHECK, KAMOAttrOp::ATTR_READ), 3.0f);
  EXPECT_EQ(op.GetFlags(), KAMOAttrOp::ATTR_READ) << "every op reports the attribute's flags";

  // An op holding another kind: SET leaves the value, ADD adds the value to itself.
  KAMOAttrOp vector;
  vector.SetValue(Vec3{1, 2, 3});
  EXPECT_EQ(vector.Apply(1.0f, KAMOAttrOp::SET, KAMOAttrOp::ATTR_READ_WRITE), 1.0f);
  EXPECT_EQ(vector.Apply(1.0f, KAMOAttrOp::ADD, KAMOAttrOp::ATTR_READ_WRITE), 2.0f);
  EXPECT_EQ(vector.GetValue(7.0f), 7.0f) << "the reader gives its default for another kind";
  KAMOAttrOp empty;
  EXPECT_EQ(empty.Apply(4.0f, KAMOAttrOp::SET, KAMOAttrOp::ATTR_READ_WRITE), 4.0f);
  EXPECT_EQ(empty.GetTypeID(), 0u);
}

TEST(AttrOpTest, VectorsAddComponentWiseAndQuaternionsCompose) {
  KAMOAttrOp op;
  op.SetValue(RKMetaVec3D<float>{1, 2, 3});
  RKMetaVec3D<float> sum = op.Apply(RKMetaVec3D<float>{10, 20, 30}, KAMOAttrOp::ADD, KAMOAttrOp::ATTR_READ_WRITE);
  EXPECT_EQ(sum.x, 11);
  EXPECT_EQ(sum.y, 22);
  EXPECT_EQ(sum.z, 33);

  // The attribute's rotation, then the op's: i then j is k (j * i = -k with
  // w first), and the identity changes nothing.
  op.SetValue(RKQuaternion{0, 0, 1, 0});
  RKQuaternion q = op.Apply(RKQuaternion{0, 1, 0, 0}, KAMOAttrOp::ADD, KAMOAttrOp::ATTR_READ_WRITE);
  EXPECT_EQ(std::vector<float>({q.w, q.q1, q.q2, q.q3}), std::vector<float>({0, 0, 0, -1}));
  op.SetValue(RKQuaternion{1, 0, 0, 0});
  q = op.Apply(RKQuaternion{0.5f, 0.5f, 0.5f, 0.5f}, KAMOAttrOp::ADD, KAMOAttrOp::ATTR_READ_WRITE);
  EXPECT_EQ(std::vector<float>({q.w, q.q1, q.q2, q.q3}), std::vector<float>({0.5f, 0.5f, 0.5f, 0.5f}));
  op.SetValue(RKQuaternion{0.5f, 1, 2, 3});
  // A quaternion op on a vector attribute adds the vector to itself.
  sum = op.Apply(RKMetaVec3D<float>{1, 2, 3}, KAMOAttrOp::ADD, KAMOAttrOp::ATTR_READ_WRITE);
  EXPECT_EQ(sum.z, 6);
}

TEST(AttrOpTest, ReferenceKindsAreReadAndSetButNeverAdded) {
  Thing first, second;
  KAMOAttrOp op;
  op.SetValue(&second);
  EXPECT_EQ(op.Apply(&first, KAMOAttrOp::ADD, KAMOAttrOp::ATTR_READ_WRITE), &first);
  EXPECT_EQ(op.Apply(&first, KAMOAttrOp::SET, KAMOAttrOp::ATTR_READ_WRITE), &second);
  op.Apply(&first, KAMOAttrOp::GET, KAMOAttrOp::ATTR_READ);
  EXPECT_EQ(op.GetValue<Thing*>(nullptr), &first);
  EXPECT_EQ(op.GetValue<int32_t>(-1), -1);
  op.Clear();
  EXPECT_EQ(op.GetTypeID(), 0u);
  EXPECT_EQ(op.GetFlags(), 0u);
}

TEST(AttrOpTest, TypeIdsAreDistinctAndNeverZero) {
  uint32_t a = KAMOTypeID<Thing>::GetID();
  uint32_t b = KAMOTypeID<Vec3>::GetID();
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(KAMOTypeID<Thing>::GetID(), a);
}

TEST(AttrOpTest, IdsKeepIndexClassBitsAndFlagsApart) {
  uint32_t id = KAMOAttrOp::PackID(0x12345, 7);  // only the low 14 bits of the type id count
  EXPECT_EQ(id, (0x2345u << 16) | 7u);
  EXPECT_TRUE(KAMOAttrOp::BelongsTo(id | KAMOAttrOp::ATTR_READ, 0x2345));
  EXPECT_FALSE(KAMOAttrOp::BelongsTo(id, 0x2346));
  EXPECT_EQ(KAMOAttrOp::IndexOf(id | KAMOAttrOp::ATTR_WRITE), 7u);
  EXPECT_EQ(KAMOAttrOp::WithoutFlags(id | KAMOAttrOp::ATTR_READ_WRITE), id);
  EXPECT_EQ(KAMOAttrOp::WithoutFlags(KAMOAttrOp::NULL_ATTR), KAMOAttrOp::NULL_ATTR);
}

}  // namespace
