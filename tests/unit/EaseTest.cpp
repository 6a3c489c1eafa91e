/*
 * Checks the RKEase curves against exact values at chosen points, checks their endpoints for modes
 * 0 to 10, and tests the interpolation helpers built on them. It also checks a few RKFloat math
 * wrappers, and that rk_device_time reads from the clock source set with
 * platform_set_clock_source.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/PlatformClock.h"
#include "util/RKDeviceTime.h"
#include "util/RKEase.h"
#include "util/RKFloat.h"

using namespace RKEase;

TEST(RKEase, CurveValues) {
  struct Case {
    uint32_t mode;
    float t;
    float expected;
  } cases[] = {
      {SMOOTH, 0.25f, 0.03125f},
      {SMOOTH, 0.75f, 0.96875f},
      {SHARP_EASE_OUT, 0.5f, 0.015625f},
      {SHARP_EASE_IN, 0.5f, 0.99609375f},
      {SOFT_SMOOTH, 0.5f, 0.5f},
      {EASE_IN, 0.5f, 0.9375f},
      {EASE_OUT, 0.5f, 0.0625f},
      {SOFT_EASE_IN, 0.5f, 0.75f},
      {SOFT_EASE_OUT, 0.5f, 0.25f},
      {LINEAR, 0.3f, 0.3f},
      {FLAT, 0.999f, 0.0f},
      {FLAT, 1.0f, 1.0f},
      {FLAT, 5.0f, 1.0f},
      {EASE_OUT, 2.0f, 16.0f},  // not clamped
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Curve(c.mode, c.t), c.expected) << c.mode << " " << c.t;
}

TEST(RKEase, EveryModeRunsFromZeroToOne) {
  for (uint32_t mode = 0; mode <= 10; ++mode) {
    EXPECT_FLOAT_EQ(Curve(mode, 0.0f), 0.0f) << mode;
    EXPECT_FLOAT_EQ(Curve(mode, 1.0f), 1.0f) << mode;
    // With a weight of 0, CurveWeighted returns t unchanged.
    EXPECT_FLOAT_EQ(CurveWeighted(mode, 0.37f, 0.0f), 0.37f) << mode;
  }
  // These three modes pass through the midpoint at 0.5.
  for (uint32_t mode : {6u, 7u, 10u}) EXPECT_FLOAT_EQ(Curve(mode, 0.5f), 0.5f);
}

TEST(RKEase, InterpolationAndUnknownModes) {
  EXPECT_EQ(Interpolate(FLAT, 3, 7, 0.5f), 3.0f);
  EXPECT_EQ(Interpolate(FLAT, 3, 7, 1.0f), 7.0f);
  EXPECT_FLOAT_EQ(Interpolate(LINEAR, 2, 4, 0.25f), 2.5f);
  // Linear gives 2.5 and SMOOTH gives 10 * 0.03125 = 0.3125; the weight of 0.5 moves halfway from
  // linear toward the curve, giving 1.40625.
  EXPECT_FLOAT_EQ(InterpolateWeighted(SMOOTH, 0, 10, 0.25f, 0.5f), 0.25f * 10 + (0.3125f - 2.5f) * 0.5f);
  for (float t : {0.0f, 0.5f, 1.0f, 3.0f}) {
    // Mode 11 is unknown, so Curve yields 0 and Interpolate returns the start value, 5.
    EXPECT_EQ(Curve(11, t), 0.0f);
    EXPECT_EQ(Interpolate(11, 5, 9, t), 5.0f);
  }
}

TEST(RKFloat, TrigonometryOnFloats) {
  const float pi = 3.14159265358979f;
  EXPECT_NEAR(rk_sin(pi), 0.0f, 1e-6f);
  // Float pi rounds up to 3.1415927410125732, so rk_sin works on that float argument and returns
  // minus the tiny rounding excess.
  EXPECT_FLOAT_EQ(rk_sin(pi), -std::sin(pi - 3.1415927410125732f));
  EXPECT_FLOAT_EQ(rk_cos(0.0f), 1.0f);
  EXPECT_NEAR(rk_sin(pi * 1.5f), -1.0f, 1e-6f);
  EXPECT_NEAR(rk_sin(-pi / 2), -1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(rk_sqrt(16.0f), 4.0f);
  EXPECT_NEAR(rk_cot(pi / 4), 1.0f, 1e-6f);
}

namespace {
// Read by fakeClock; the test sets it to steer rk_device_time.
double gFakeNow = 0.0;
double fakeClock() { return gFakeNow; }
}  // namespace

TEST(RKDeviceTime, FollowsTheClockSeam) {
  double a = rk_device_time();
  double b = rk_device_time();
  EXPECT_GE(b, a);
  platform_set_clock_source(&fakeClock);
  gFakeNow = 42.5;
  EXPECT_EQ(rk_device_time(), 42.5);
  gFakeNow = 43.0;
  EXPECT_EQ(rk_device_time(), 43.0);
  // A null source restores the real clock, which must not read earlier than the real reading taken
  // before.
  platform_set_clock_source(nullptr);
  EXPECT_GE(rk_device_time(), b);
}
