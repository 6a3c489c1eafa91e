#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "host/Host.h"
#include "tests/host/FakeBaso.h"

namespace {

SDL_Event keyEvent(Uint32 type, SDL_Keycode sym) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  return e;
}

SDL_Event buttonEvent(Uint32 type, Uint8 button) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  return e;
}

SDL_Event motionEvent(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

}  // namespace

TEST(HostPacing, FrameDelayTopsUpToTheTruncatedStep) {
  struct Case {
    double step;
    uint32_t elapsed;
    uint32_t delay;
  } cases[] = {
      {1.0 / 60.0, 0, 16}, {1.0 / 60.0, 10, 6}, {1.0 / 60.0, 16, 0}, {1.0 / 60.0, 40, 0},
      {1.0 / 30.0, 0, 33}, {1.0 / 30.0, 33, 0}, {0.0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host_frame_delay_ms(c.step, c.elapsed), c.delay) << c.step << " " << c.elapsed;
  }
}

TEST(HostDisplay, WindowTopCentresOnTallDisplays) {
  EXPECT_EQ(host_window_top(900), 66);
  EXPECT_EQ(host_window_top(1080), 156);
  for (int height : {0, 600, 768, 798, 799, 828}) EXPECT_EQ(host_window_top(height), 30) << height;
  EXPECT_EQ(host_window_top(830), 31);
}

TEST(HostEvents, KeysMouseAndQuitReachTheInterface) {
  gFake.Reset();
  EXPECT_FALSE(host_handle_event(keyEvent(SDL_KEYDOWN, 'a')));
  EXPECT_FALSE(host_handle_event(keyEvent(SDL_KEYUP, 0x40000000 | 0x52)));  // up arrow
  EXPECT_FALSE(host_handle_event(motionEvent(12, 34)));
  EXPECT_FALSE(host_handle_event(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT)));
  EXPECT_FALSE(host_handle_event(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT)));
  EXPECT_FALSE(host_handle_event(buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE)));
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  EXPECT_FALSE(host_handle_event(wheel));
  EXPECT_FALSE(host_handle_event(buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT)));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_TRUE(host_handle_event(quit));

  ASSERT_EQ(gFake.events.size(), 5u);
  EXPECT_EQ(gFake.events[0].kind, FakeInputEvent::Keyboard);
  EXPECT_EQ(gFake.events[0].keyCode, 97u);
  EXPECT_TRUE(gFake.events[0].down);
  EXPECT_EQ(gFake.events[1].keyCode, 338u);
  EXPECT_FALSE(gFake.events[1].down);
  EXPECT_EQ(gFake.events[2].kind, FakeInputEvent::Pointer);
  EXPECT_EQ(gFake.events[2].sensor, 1);
  EXPECT_EQ(gFake.events[2].x, 12);
  EXPECT_EQ(gFake.events[2].y, 34);
  EXPECT_EQ(gFake.events[3].kind, FakeInputEvent::Button);
  EXPECT_EQ(gFake.events[3].sensor, 2);
  EXPECT_TRUE(gFake.events[3].down);
  EXPECT_EQ(gFake.events[4].kind, FakeInputEvent::Button);
  EXPECT_FALSE(gFake.events[4].down);
  for (const FakeInputEvent& e : gFake.events) EXPECT_EQ(e.device, 0);
}

// Opens the real window under the test display, then drives the frame loop
// with injected events.
class HostWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::getenv("DISPLAY")) return;
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    gFake.Reset();
    host_open_window("host test", 320, 200);
  }
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  }
};

TEST_F(HostWindowTest, OpeningTheWindowPublishesContextAndSizes) {
  ASSERT_NE(host_window(), nullptr);
  EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);
  int w = 0, h = 0;
  SDL_GetWindowSize(host_window(), &w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  std::vector<std::string> expected = {"detect_gfx_context", "set_screen_size 320x200", "set_view_size 320x200"};
  EXPECT_EQ(gFake.calls, expected);

  // A second request is ignored: same window, no further calls.
  SDL_Window* first = host_window();
  host_open_window("again", 640, 480);
  EXPECT_EQ(host_window(), first);
  EXPECT_EQ(gFake.calls.size(), expected.size());
}

TEST_F(HostWindowTest, QuitEndsTheLoopAfterItsFrame) {
  gFake.Reset();
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_Event down = keyEvent(SDL_KEYDOWN, 'x');
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_Event click = buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  SDL_PushEvent(&down);
  SDL_PushEvent(&quit);
  SDL_PushEvent(&click);  // after the quit, in the same burst: still queued

  uint32_t start = SDL_GetTicks();
  host_main_loop();
  uint32_t elapsed = SDL_GetTicks() - start;

  EXPECT_EQ(gFake.updates, 1);
  EXPECT_EQ(gFake.renders, 1);
  int keys = 0, buttons = 0;
  for (const FakeInputEvent& e : gFake.events) {
    EXPECT_EQ(e.updatesBefore, 0);  // all queued before the one update
    if (e.kind == FakeInputEvent::Keyboard && e.keyCode == 'x') ++keys;
    if (e.kind == FakeInputEvent::Button) ++buttons;
  }
  EXPECT_EQ(keys, 1);
  EXPECT_EQ(buttons, 1);
  EXPECT_GE(elapsed, 16u);  // the frame was paced to one step
}

// A script that asks to end (the menu's Exit) is never shut down under its
// own call: the loop completes the frame, then ends without a quit event.
TEST_F(HostWindowTest, ScriptQuitRequestEndsTheLoopAfterItsFrame) {
  gFake.Reset();
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  gFake.quitAfterUpdates = 3;
  host_main_loop();
  EXPECT_EQ(gFake.updates, 3);
  EXPECT_EQ(gFake.renders, 3);
  for (const std::string& call : gFake.calls) EXPECT_NE(call, "send_quit_event");
}

// A closed window and SIGTERM (SDL turns it into the same event) tell the
// scripts once, before the loop ends.
TEST_F(HostWindowTest, QuitAndSigtermTellTheScriptsOnce) {
  gFake.Reset();
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  std::raise(SIGTERM);
  host_main_loop();
  EXPECT_EQ(std::count(gFake.calls.begin(), gFake.calls.end(), "send_quit_event"), 1);
  EXPECT_EQ(gFake.updates, 1);

  gFake.Reset();
  std::raise(SIGTERM);
  host_main_loop();
  EXPECT_EQ(std::count(gFake.calls.begin(), gFake.calls.end(), "send_quit_event"), 1);
}

TEST_F(HostWindowTest, LongerStepsGiveLongerFrames) {
  gFake.Reset();
  gFake.simStep = 1.0 / 20.0;
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  uint32_t start = SDL_GetTicks();
  host_main_loop();
  // Ticks are whole milliseconds: the loop's own reading of the frame's
  // start can round a millisecond against it.
  EXPECT_GE(SDL_GetTicks() - start, 49u);
  EXPECT_EQ(gFake.updates, 1);
}

// The test build's hooks: after each update the hook decides whether the
// frame is rendered, and the loop never waits for the step.
int gHookedFrames = 0;
bool renderEvenFramesQuitAtFour() {
  if (++gHookedFrames == 4) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
  return gHookedFrames % 2 == 0;
}

TEST_F(HostWindowTest, TestHooksChooseTheRenderedFramesAndNeverWait) {
  gFake.Reset();
  gFake.simStep = 1.0;  // any pacing would show as seconds
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  gHookedFrames = 0;
  const HostTestHooks hooks{nullptr, &renderEvenFramesQuitAtFour, nullptr};
  host_set_test_hooks(&hooks);
  uint32_t start = SDL_GetTicks();
  host_main_loop();
  uint32_t elapsed = SDL_GetTicks() - start;
  host_set_test_hooks(nullptr);
  EXPECT_EQ(gFake.updates, 5);  // the quit, pushed in frame 4, ends frame 5
  EXPECT_EQ(gFake.renders, 2);
  EXPECT_LT(elapsed, 1000u);
}
