#include "host/Host.h"

#include <SDL_image.h>
#include <SDL_opengl.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "host/Baso.h"
#include "host/HostDisplay.h"
#include "platform/PlatformUserFolders.h"

namespace {

SDL_Window* gWindow = nullptr;
int gWindowTop = kMinimumWindowTop;
int gDisplayWidth = kWindowedWidth;
int gDisplayHeight = kWindowedHeight;

constexpr const char* kIconPath = "assets/images/ZAZ/Mistvale.ico";

int gRequestedStatus = 0;
bool gScriptFailed = false;
bool gShutdownStarted = false;
const HostTestHooks* gTestHooks = nullptr;
volatile std::sig_atomic_t gHangupSeen = 0;

// The software renderer allocates and frees blocks of a megabyte and more in
// every draw call. glibc's adaptive thresholds then return them to the kernel
// at each free and fault them back in at the next frame, which took three
// quarters of a 10,000-sprite frame's draw time. Fixed thresholds keep such
// blocks in the heap for reuse; a game's heap stays near its working size.
void keepRendererBlocksInHeap() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

bool desktopSessionPresent() {
  if (const char* headless = std::getenv("KAMO_HEADLESS")) {
    if (*headless && std::strcmp(headless, "0") != 0) return false;
  }
  if (const char* driver = std::getenv("SDL_VIDEODRIVER")) {
    if (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) return false;
  }
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

void setWindowIcon() {
  // Read straight from the working folder, not through the file layer.
  SDL_RWops* file = SDL_RWFromFile(kIconPath, "rb");
  if (!file) return;
  if (SDL_Surface* icon = IMG_LoadICO_RW(file)) {
    SDL_SetWindowIcon(gWindow, icon);
    SDL_FreeSurface(icon);
  }
  SDL_RWclose(file);
}

// The video subsystem, started on first use; false when it cannot start.
bool startVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  host_watch_x_errors();
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// What os.exit calls: during the shutdown the status is only noted, as the
// shutdown under way ends the process.
void scriptExit(int status) {
  if (gShutdownStarted) {
    gRequestedStatus = status;
    return;
  }
  host_exit(status);
}

// The exit handler, for exits that do not come through host_exit: a script
// error during that shutdown cannot change the status exit() already has,
// so it ends the process with 1 itself.
void shutdownAtExit() {
  if (gShutdownStarted) return;
  bool failedBefore = gScriptFailed;
  host_shutdown();
  if (gScriptFailed && !failedBefore) {
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
  }
}

void noteHangup(int) { gHangupSeen = 1; }

// A closed terminal (SIGHUP) ends the game as SIGTERM does: the frame loop
// hears it as a window close. A game started with SIGHUP ignored (nohup)
// keeps ignoring it.
void hearHangupAsQuit() {
  struct sigaction current {};
  if (sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction hangup {};
  hangup.sa_handler = noteHangup;
  sigemptyset(&hangup.sa_mask);
  hangup.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &hangup, nullptr);
}

// Says once that the display was lost, when it was, and once which request
// it refused, when it refused one.
void tellDisplayLoss() {
  static std::atomic<bool> toldBreak{false};
  static std::atomic<bool> toldError{false};
  if (host_display_broken() && !toldBreak.exchange(true)) {
    std::fprintf(stderr, "The display was lost (its connection broke): ending as when the window is closed\n");
  }
  const char* error = host_display_error();
  if (*error && !toldError.exchange(true)) {
    std::fprintf(stderr, "The display refused a request (X error %s): ending as when the window is closed\n", error);
  }
  std::fflush(stderr);
}

// Once the scripts have ended, a display lost inside one of the end's own
// calls ends the process there: nothing is left to save, both locks go with
// it, and the call would otherwise wait on the dead connection for ever.
[[noreturn]] void endAtDisplayLoss() {
  tellDisplayLoss();
  std::fflush(nullptr);
  std::_Exit(host_exit_status());
}

// Where a test may act at a named step of the end.
void reachEndStep(const char* step) {
  if (gTestHooks && gTestHooks->endStepReached) gTestHooks->endStepReached(step);
}

// Why the loop should end as on a window close, besides the window system's
// quit event: a hangup, or a display that can no longer be drawn to.
bool quitFromOutside() {
  tellDisplayLoss();
  return gHangupSeen || host_display_lost();
}

// Draws the frame and shows it, while there is a display to show it on.
bool presentFrame() {
  if (host_display_lost()) return true;
  bool rendered = host_run_protected(baso_render);
  if (!host_display_lost()) SDL_GL_SwapWindow(gWindow);
  return rendered;
}

}  // namespace

SDL_Window* host_window() { return gWindow; }

void host_set_test_hooks(const HostTestHooks* hooks) { gTestHooks = hooks; }

void host_note_script_failure() { gScriptFailed = true; }

int host_exit_status() {
  return gRequestedStatus == 0 && (gScriptFailed || host_display_lost()) ? EXIT_FAILURE : gRequestedStatus;
}

void host_exit(int status) {
  gRequestedStatus = status;
  host_shutdown();
  std::exit(host_exit_status());
}

bool host_run_protected(void (*work)()) {
  if (baso_call_protected(work)) return true;
  host_note_script_failure();
  return false;
}

void host_show_error(const char* title, const char* text) {
  std::fprintf(stderr, "%s: %s\n", title, text ? text : "");
  std::fflush(stderr);
  if (desktopSessionPresent()) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr);
}

int host_window_top(int displayHeight) {
  if (displayHeight <= kMinimumWindowTop + kWindowedHeight) return kMinimumWindowTop;
  int top = (displayHeight - kWindowedHeight) / 2;
  return top < kMinimumWindowTop ? kMinimumWindowTop : top;
}

uint32_t host_frame_delay_ms(double simStep, uint32_t elapsedMs) {
  uint32_t frameLength = static_cast<uint32_t>(simStep * 1000.0);
  return elapsedMs < frameLength ? frameLength - elapsedMs : 0;
}

void host_init() {
  platform_default_appdata();
  SDL_SetHintWithPriority("SDL_RENDER_VSYNC", "1", SDL_HINT_OVERRIDE);
  SDL_SetHintWithPriority("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS", "0", SDL_HINT_OVERRIDE);
  // Only what the host uses: events now, video once a script opens the window
  // (starting it connects to the display, which a windowless run never
  // needs). Sound has its own library, and each further subsystem would start
  // threads (device hot-plug watchers) that exit has to wait for.
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    host_show_error("Unable to initialize SDL", SDL_GetError());
    std::exit(1);
  }
  baso_app_initialize();
  host_call_module_app_hooks();
  baso_create_context();
  baso_set_func_exit(scriptExit);
  host_init_modules();
  // An uncaught error here ends the process, as one in the game's modules does.
  if (!host_run_protected(host_run_boot_script)) host_exit(EXIT_FAILURE);

  baso_set_input_configuration_name("SDL");
  baso_reserve_input_devices(1);
  baso_set_input_device(0, "device");
  baso_reserve_input_device_sensors(0, 4);
  baso_set_input_device_keyboard(0, 0, "keyboard");
  baso_set_input_device_pointer(0, 1, "pointer");
  baso_set_input_device_button(0, 2, "mouseLeft");

  baso_set_func_enter_fullscreen(host_enter_fullscreen);
  baso_set_func_exit_fullscreen(host_exit_fullscreen);
  baso_set_func_open_window(host_open_window);
  std::atexit(shutdownAtExit);
}

int host_main(int, char**) {
  host_init();
  bool ran = host_run_protected(host_run_game_scripts);
  if (ran && gTestHooks) ran = host_run_protected(gTestHooks->afterGameScripts);
  if (ran && gWindow) host_main_loop();
  host_shutdown();
  return host_exit_status();
}

void host_open_window(const char* title, int width, int height) {
  if (gWindow) return;  // one window per process; later requests are ignored
  keepRendererBlocksInHeap();
  if (!startVideo()) {
    host_show_error("Unable to initialize SDL", SDL_GetError());
    host_exit(1);
  }
  gWindow = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  host_watch_display(gWindow);
  SDL_GLContext context = gWindow ? SDL_GL_CreateContext(gWindow) : nullptr;
  if (!context) {
    host_show_error("Could not get OpenGL context.", SDL_GetError());
    // A failure, so the exit status says so.
    host_exit(1);
  }
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version || std::strlen(version) < 3) host_exit(-1);
  std::printf("OpenGL version: %d.%d \n", version[0] - '0', version[2] - '0');
  std::fflush(stdout);
  SDL_GL_SetSwapInterval(1);  // fails under a virtual display; harmless

  baso_detect_gfx_context();
  baso_set_screen_size(width, height);
  host_query_display();
  SDL_SetWindowPosition(gWindow, SDL_WINDOWPOS_CENTERED, gWindowTop);
  SDL_ShowCursor(0);
  baso_set_view_size(width, height);
  setWindowIcon();
}

void host_query_display() {
  if (!startVideo()) return;  // no display to ask: the last sizes stand
  for (int index = 0; index < SDL_GetNumVideoDisplays(); ++index) {
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(index, &mode) != 0) {
      host_show_error("Wrong Display Mode", SDL_GetError());
      continue;
    }
    gDisplayWidth = mode.w;
    gDisplayHeight = mode.h;
  }
  gWindowTop = host_window_top(gDisplayHeight);
}

void host_enter_fullscreen() {
  if (host_display_lost()) return;
  SDL_SetWindowFullscreen(gWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_SetWindowPosition(gWindow, 0, 0);
  host_query_display();
  baso_set_screen_size(gDisplayWidth, gDisplayHeight);
  baso_set_view_size(gDisplayWidth, gDisplayHeight);
}

void host_exit_fullscreen() {
  if (!gWindow || host_display_lost()) return;
  SDL_SetWindowFullscreen(gWindow, 0);
  host_query_display();
  SDL_SetWindowSize(gWindow, kWindowedWidth, kWindowedHeight);
  SDL_SetWindowPosition(gWindow, SDL_WINDOWPOS_CENTERED, gWindowTop);
  baso_set_screen_size(kWindowedWidth, kWindowedHeight);
  baso_set_view_size(kWindowedWidth, kWindowedHeight);
}

bool host_handle_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      uint32_t keyCode = static_cast<uint32_t>(event.key.keysym.sym);
      // Keys without a character arrive as 256 plus their scan code.
      if (keyCode & 0x40000000u) keyCode = (keyCode & 0x3FFFFFFFu) + 256;
      baso_enqueue_keyboard_event(0, 0, keyCode, event.type == SDL_KEYDOWN);
      return false;
    }
    case SDL_MOUSEMOTION:
      baso_enqueue_pointer_event(0, 1, event.motion.x, event.motion.y);
      return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT) baso_enqueue_button_event(0, 2, event.type == SDL_MOUSEBUTTONDOWN);
      return false;
    default:
      return false;
  }
}

void host_main_loop() {
  hearHangupAsQuit();
  uint32_t frameStart = SDL_GetTicks();
  bool quit = false;
  // The scripts hear a quit once and may save and end in order; when they
  // return, the frame still completes and the loop ends.
  auto startQuit = [&quit] {
    if (quit) return;
    quit = true;
    host_run_protected(baso_send_quit_event);
  };
  while (!quit) {
    SDL_Event event;
    // A closed window, or SIGTERM and SIGINT, which SDL turns into the same
    // event. A lost display is not polled again.
    while (!host_display_lost() && SDL_PollEvent(&event)) {
      if (host_handle_event(event)) startQuit();
    }
    if (quitFromOutside()) startQuit();
    // An error no script caught ends the loop; the process then fails. The
    // frame it came from has been finished: the process ends in order.
    if (!host_run_protected(baso_update)) quit = true;
    // Asked for by a script: the frame completes, then the loop ends.
    if (baso_quit_requested()) quit = true;
    if (gTestHooks) {
      if (gTestHooks->frameUpdated() && !presentFrame()) quit = true;
      continue;
    }
    if (!presentFrame()) quit = true;
    uint32_t delay = host_frame_delay_ms(baso_get_sim_step(), SDL_GetTicks() - frameStart);
    if (delay) SDL_Delay(delay);
    frameStart = SDL_GetTicks();
  }
}

void host_shutdown() {
  if (gShutdownStarted) return;
  gShutdownStarted = true;
  uint32_t errorsBefore = baso_get_script_errors_at_shutdown();
  host_call_module_app_hooks();
  baso_app_finalize();
  if (baso_get_script_errors_at_shutdown() != errorsBefore) host_note_script_failure();
  host_end_at_display_loss(endAtDisplayLoss);
  // Past a lost display SDL's video teardown would wait on the dead
  // connection for ever: the window and the connection go with the process.
  tellDisplayLoss();
  bool displayGone = host_display_lost();
  if (!displayGone) {
    reachEndStep("window teardown");
    if (gWindow) SDL_DestroyWindow(gWindow);
  }
  gWindow = nullptr;
  IMG_Quit();
  if (displayGone) return;
  reachEndStep("video end");
  SDL_Quit();
}
