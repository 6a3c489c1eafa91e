#pragma once

#include <SDL.h>

#include <cstdint>

#include "host/HostModules.h"

// The native host: SDL start-up, the window and its OpenGL context (made on
// the scripts' request), the frame loop and the exit handler.

constexpr const char* kGameId = "$GAME_ID$";
// The game's save folder below APPDATA (its scripts name it the same), and
// the file in it whose lock a running copy of the game holds.
constexpr const char* kSaveFolderName = "Mistvale";
constexpr const char* kSaveFolderLockName = "save.lock";
constexpr int kWindowedWidth = 1024;
constexpr int kWindowedHeight = 768;
constexpr int kMinimumWindowTop = 30;

int host_main(int argc, char** argv);
void host_init();
void host_open_window(const char* title, int width, int height);
void host_enter_fullscreen();
void host_exit_fullscreen();
void host_query_display();
void host_main_loop();
// Shuts the engine down once: the context finalises (scripts hear about it,
// their errors are reported), the script state closes, SDL ends. Later calls,
// and the exit handler after one, do nothing.
void host_shutdown();

// Ends the process in order from anywhere, also from inside a script call:
// shuts down, then exits with the status (see host_exit_status). Scripts
// reach it as os.exit; asked for during the shutdown, the status is noted and
// the shutdown goes on.
[[noreturn]] void host_exit(int status);
// An error no script caught: the process will not end with status 0.
void host_note_script_failure();
// The status to end with: the last one asked for (0 unless asked), made 1
// when it is 0 and an uncaught script error was noted or the display was
// lost.
int host_exit_status();
// Runs work as a protected script call: an error no script catches is
// reported with its traceback and noted as a failure; false then.
bool host_run_protected(void (*work)());

SDL_Window* host_window();

// What a test build changes of the run; the game installs none. After the
// game's modules (and before the window check), afterGameScripts runs as a
// protected call. With hooks installed the frame loop never waits: after each
// frame's update it asks frameUpdated, which advances the clock and answers
// whether to render and swap that frame. endStepReached, when set, is called
// at named steps of the shutdown, after the scripts have ended: "window
// teardown" (before the window is destroyed) and "video end" (before SDL
// ends), each only while the display can still be used.
struct HostTestHooks {
  void (*afterGameScripts)();
  bool (*frameUpdated)();
  void (*endStepReached)(const char* step);
};
void host_set_test_hooks(const HostTestHooks* hooks);

// Prints an error to standard error and, when a person can answer it, shows a
// message box too (under a virtual display a box would block forever).
void host_show_error(const char* title, const char* text);

// Pure pieces of the loop, kept apart so they can be checked on their own.
// Translates one SDL event into host-interface calls; true for a quit event.
bool host_handle_event(const SDL_Event& event);
// Milliseconds to wait so a frame lasts at least one simulation step.
uint32_t host_frame_delay_ms(double simStep, uint32_t elapsedMs);
// Vertical window position for a display of the given height.
int host_window_top(int displayHeight);
