// What subsystems above the simulation and native code reach through
// KAMOSim: the hooks installed at start-up, and the settings scripts change.
#include <gtest/gtest.h>

#include <string>

#include "host/Baso.h"
#include "host/HostModules.h"
#include "sim/KAMOSim.h"

namespace {

// Each test starts the app and a context, registers the host modules and takes the KAMOSim
// singleton; TearDown finalises the app again.
class SimHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baso_app_initialize();
    baso_create_context();
    host_init_modules();
    L = baso_get_lua_state();
    sim = KAMOSim::Get();
    ASSERT_NE(sim, nullptr);
  }
  void TearDown() override { baso_app_finalize(); }

  // The expression is run as "return expression"; a script error records a failure and yields -1,
  // and a non-numeric result reads as 0 through lua_tonumber.
  double evaluate(const std::string& expression) {
    std::string chunk = "return " + expression;
    if (luaL_dostring(L, chunk.c_str()) != 0) {
      ADD_FAILURE() << lua_tostring(L, -1);
      lua_pop(L, 1);
      return -1;
    }
    double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
  }

  lua_State* L = nullptr;
  KAMOSim* sim = nullptr;
};

// The publish hook is a captureless lambda, so its count lives here; it is never reset, so the
// expected 2 holds only while no other test installs a hook that bumps it.
int gPublished = 0;

}  // namespace

TEST_F(SimHooksTest, TheTextureFigureComesFromTheInstalledHook) {
  EXPECT_EQ(evaluate("KAMOSim.getMemoryUsage().texture"), 0.0) << "no hook, no texture memory";
  // The hook returns 3072; with the 'k' argument scripts see texture as 3, that figure over 1024,
  // and without it total minus lua is the raw 3072.
  sim->SetTextureMemoryFunc([]() -> uint32_t { return 3 * 1024; });
  EXPECT_EQ(evaluate("KAMOSim.getMemoryUsage('k').texture"), 3.0);
  EXPECT_EQ(evaluate("(function(m) return m.total - m.lua end)(KAMOSim.getMemoryUsage())"), 3.0 * 1024);
}

TEST_F(SimHooksTest, EveryUpdatePublishesThroughTheInstalledHook) {
  // Before a hook is installed the update must still run, with nothing to call; only the two
  // updates after it count, giving 2.
  baso_update();  // no hook: nothing to call
  sim->SetPublishTasksFunc([] { ++gPublished; });
  baso_update();
  baso_update();
  EXPECT_EQ(gPublished, 2);
}

TEST_F(SimHooksTest, NativeSettersChangeWhatScriptsSee) {
  sim->SetStep(0.25);
  EXPECT_EQ(evaluate("KAMOSim.getStep()"), 0.25);
  // All loop flags are cleared first, so getLoopFlags reports LOOP_FLAGS_FIXED alone.
  sim->ClearLoopFlags(0xFFFFFFFFu);
  sim->SetLoopFlags(KAMOSim::LOOP_FLAGS_FIXED);
  EXPECT_EQ(evaluate("KAMOSim.getLoopFlags()"), KAMOSim::LOOP_FLAGS_FIXED);
  // With a step of 0.25 seconds, one second is 1 / 0.25 = 4 frames.
  EXPECT_EQ(evaluate("KAMOSim.timeToFrames(1)"), 4.0);
}
