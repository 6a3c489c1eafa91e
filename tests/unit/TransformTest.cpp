// The transform's native matrices: what props drawn as billboards use, which
// scripts cannot reach; and its rotation moved by a quaternion curve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "scene/KAMOTransform.h"
#include "sim/KAMOAnimCurveQuat.h"
#include "sim/KAMOAttrOp.h"
#include "util/RKEase.h"
#include "util/RKQuaternion.h"

namespace {

void expectPoint(const RKAffine3x4& m, RKMetaVec3D<float> p, float x, float y, float z) {
  m.Transform(p);
  EXPECT_NEAR(p.x, x, 1e-4f);
  EXPECT_NEAR(p.y, y, 1e-4f);
  EXPECT_NEAR(p.z, z, 1e-4f);
}

}  // namespace

// The billboard turns the model about its pivot, which keeps its world place.
TEST(KAMOTransform, BillboardTurnsAboutThePivot) {
  KAMOTransform t;
  t.SetPiv(10, 0, 0);
  t.SetLoc(100, 50, 0);
  t.SetRot(0, 0, 30);
  t.BuildTransforms();

  RKAffine3x4 billboard;
  billboard.ScRoTr(1, 1, 1, 0, 0, 1.5707964f, 0, 0, 0);  // a camera turned 90 degrees
  RKAffine3x4 out;
  t.GetLocalToWorldBillboard(out, billboard);
  expectPoint(out, {10, 0, 0}, 100, 50, 0);
  // One unit along the model's x: turned by 30 degrees, then by the billboard's 90.
  const float c = std::cos(2.0943952f), s = std::sin(2.0943952f);
  expectPoint(out, {11, 0, 0}, 100 + c, 50 + s, 0);

  RKAffine3x4 identity;
  identity.Ident();
  t.GetLocalToWorldBillboard(out, identity);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(out.m[i], t.GetLocalToWorldMtx().m[i], 1e-4f) << i;
}

namespace {

// The reference: unit quaternions in double precision, w first.
struct Rotation {
  double w, x, y, z;
};

Rotation fromEuler(float ax, float ay, float az) {
  RKQuaternion q;
  q.SetEuler(ax, ay, az);  // the keys' own definition; what follows is the reference's
  return {q.w, q.q1, q.q2, q.q3};
}

// a then b: the Hamilton product b * a.
Rotation then(const Rotation& a, const Rotation& b) {
  return {b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z, b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y,
          b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x, b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w};
}

Rotation inverse(const Rotation& q) { return {q.w, -q.x, -q.y, -q.z}; }

Rotation slerp(const Rotation& a, const Rotation& b, double t) {
  double theta = std::acos(std::min(1.0, a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z));
  if (theta < 1e-9) return a;
  double wa = std::sin(theta * (1 - t)) / std::sin(theta), wb = std::sin(theta * t) / std::sin(theta);
  return {a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb};
}

}  // namespace

// A quaternion curve moves a rotation relatively, step by step, as an anim's
// relative link does: from wherever it starts, the rotation turns by the
// curve's slerp from its first key, composed, never summed component-wise.
TEST(KAMOTransform, RotationEasedByAQuaternionCurveFollowsTheSlerp) {
  struct Case {
    float start[3], from[3], to[3], t;
  } cases[] = {
      {{0, 0, 30}, {0, 0, 0}, {0, 0, 90}, 1.0f},      // about z, from 30: ends at 120
      {{0, 0, 90}, {0, 0, 0}, {0, 0, 90}, 0.5f},      // halfway: 135
      {{0, 0, -45}, {0, 0, 10}, {0, 0, 170}, 0.25f},  // keys away from 0
      {{20, 0, 0}, {0, 0, 0}, {0, 30, 60}, 0.6f},     // another axis than the start's
      {{10, 20, 30}, {10, 20, 30}, {40, -10, 80}, 1.0f}, {{5, -15, 25}, {30, 10, 0}, {-20, 40, 70}, 0.7f},
  };
  const uint32_t rotation = IdOf<KAMOTransform>(KAMOTransform::ATTR_ROTATE_QUAT);
  for (const Case& c : cases) {
    KAMOAnimCurveQuat curve;
    curve.ReserveKeys(2);
    curve.SetKey(0, 0.0f, RKEase::LINEAR, 1.0f);
    curve.SetKey(1, 1.0f, RKEase::LINEAR, 1.0f);
    RKQuaternion from, to;
    from.SetEuler(c.from[0], c.from[1], c.from[2]);
    to.SetEuler(c.to[0], c.to[1], c.to[2]);
    curve.SetSample(0, from);
    curve.SetSample(1, to);

    KAMOAnimCurveBase& timed = curve;  // the time form, as anims call it
    KAMOTransform transform;
    transform.SetRot(c.start[0], c.start[1], c.start[2]);
    const int steps = 10;
    for (int i = 0; i < steps; ++i) {
      KAMOAttrOp delta;
      timed.GetDelta(delta, c.t * i / steps, c.t * (i + 1) / steps);
      transform.HandleAttrOp(rotation, delta, KAMOAttrOp::ADD);
    }
    KAMOAttrOp got;
    transform.HandleAttrOp(rotation, got, KAMOAttrOp::GET);
    RKQuaternion q = got.GetValue(RKQuaternion{0, 0, 0, 0});

    Rotation a = fromEuler(c.from[0], c.from[1], c.from[2]), b = fromEuler(c.to[0], c.to[1], c.to[2]);
    Rotation expected = then(fromEuler(c.start[0], c.start[1], c.start[2]), then(inverse(a), slerp(a, b, c.t)));
    // q and -q are the same rotation.
    double dot = q.w * expected.w + q.q1 * expected.x + q.q2 * expected.y + q.q3 * expected.z;
    EXPECT_NEAR(std::fabs(dot), 1.0, 1e-6)
        << "start z " << c.start[2] << ", keys to " << c.to[0] << " " << c.to[1] << " " << c.to[2] << ", t " << c.t;
  }
}
