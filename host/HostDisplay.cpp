#include "host/HostDisplay.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<bool> gDisplayBroken{false};
std::atomic<bool> gErrorTaken{false};
std::atomic<bool> gErrorDescribed{false};
std::atomic<void (*)()> gEndAtLoss{nullptr};
char gErrorDescription[512];

void endIfNothingLeftToSave() {
  if (void (*end)() = gEndAtLoss.load()) end();
}

// The failed request as Xlib's error database names it ("X_ShmPutImage"),
// else by its codes. Extensions are looked up in the display's own list, as
// Xlib's default handler does: a handler may send no request to ask.
void nameRequest(Display* display, const XErrorEvent& error, char* name, int size) {
  char key[96] = "";
  if (error.request_code < 128) {
    std::snprintf(key, sizeof key, "%d", error.request_code);
  } else {
    for (_XExtension* ext = display->ext_procs; ext && !key[0]; ext = ext->next) {
      if (ext->codes.major_opcode == error.request_code) {
        std::snprintf(key, sizeof key, "%s.%d", ext->name, error.minor_code);
      }
    }
  }
  char found[128] = "";
  if (key[0]) XGetErrorDatabaseText(display, "XRequest", key, "", found, sizeof found);
  std::snprintf(name, size, found[0] ? "%s (%d.%d)" : "%s%d.%d", found, error.request_code, error.minor_code);
}

// Xlib calls this first, then the display's exit handler; neither runs
// anything but the note (no script, no call back into the connection).
int noteBrokenConnection(Display*) {
  gDisplayBroken = true;
  endIfNothingLeftToSave();
  return 0;
}

// In place of Xlib's exit(): returning lets the call that met the break
// return too, with the connection marked dead.
void stayAfterBrokenConnection(Display*, void*) {
  gDisplayBroken = true;
  endIfNothingLeftToSave();
}

// In place of Xlib's printing and exit(): the first error is described for
// the host's one line, later ones (the same window refused again) only
// return.
int noteProtocolError(Display* display, XErrorEvent* error) {
  if (!gErrorTaken.exchange(true)) {
    char text[160];
    XGetErrorText(display, error->error_code, text, sizeof text);
    char request[200];
    nameRequest(display, *error, request, sizeof request);
    std::snprintf(gErrorDescription, sizeof gErrorDescription, "%s in request %s", text, request);
    gErrorDescribed = true;
  }
  endIfNothingLeftToSave();
  return 0;
}

}  // namespace

void host_watch_x_errors() {
  XSetIOErrorHandler(noteBrokenConnection);
  XSetErrorHandler(noteProtocolError);
}

void host_watch_display(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorExitHandler(info.info.x11.display, stayAfterBrokenConnection, nullptr);
}

void host_end_at_display_loss(void (*end)()) { gEndAtLoss = end; }

bool host_display_lost() { return gDisplayBroken || gErrorTaken; }

bool host_display_broken() { return gDisplayBroken; }

const char* host_display_error() { return gErrorDescribed ? gErrorDescription : ""; }
