#include "host/HostDisplay.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

namespace {

std::atomic<bool> gDisplayLost{false};

// Xlib calls this first, then the display's exit handler; neither runs
// anything but the note (no script, no call back into the connection).
int noteBrokenConnection(Display*) {
  gDisplayLost = true;
  return 0;
}

// In place of Xlib's exit(): returning lets the call that met the break
// return too, with the connection marked dead.
void stayAfterBrokenConnection(Display*, void*) { gDisplayLost = true; }

}  // namespace

void host_note_display_loss() { XSetIOErrorHandler(noteBrokenConnection); }

void host_watch_display(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorExitHandler(info.info.x11.display, stayAfterBrokenConnection, nullptr);
}

bool host_display_lost() { return gDisplayLost; }
