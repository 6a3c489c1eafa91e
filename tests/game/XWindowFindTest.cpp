// The window walk of x_window_tool on a tree that changes under it: a window
// listed by its parent and destroyed before the walk reaches it is no match
// and no error (Xlib's own handler would end the process), while every
// other error still reaches the handler in place, and after the walk a
// vanished window is an error again.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <vector>

#include "XWindowFind.h"

namespace {

std::vector<int> errors;

int recordError(Display*, XErrorEvent* error) {
  errors.push_back(error->error_code);
  return 0;
}

int failures = 0;

void expect(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "FAIL: %s\n", what);
  ++failures;
}

bool reported(int code) {
  for (int seen : errors) {
    if (seen == code) return true;
  }
  return false;
}

Window titledWindow(Display* display, const char* title) {
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 32, 32, 0, 0, 0);
  XStoreName(display, window, title);
  XSync(display, False);
  return window;
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "FAIL: no display\n");
    return 1;
  }
  XSetErrorHandler(recordError);
  const Window root = DefaultRootWindow(display);

  Window window = titledWindow(display, "x window walk");
  expect(xwindow::findWindow(display, root, "x window walk") == window, "the walk finds the window by its title");

  // The window goes after its parent listed it: the walk reaches it gone.
  XDestroyWindow(display, window);
  XSync(display, False);
  errors.clear();
  expect(xwindow::findWindow(display, window, "x window walk") == 0, "a vanished window is no match");
  expect(xwindow::findWindow(display, root, "x window walk") == 0, "nor is it found from the root");
  expect(!reported(BadWindow), "a vanished window met by the walk is no error");

  // Only the vanished window's error is ignored, and only during the walk.
  errors.clear();
  {
    xwindow::VanishedWindowsIgnored ignoring(display);
    char* name = XGetAtomName(display, static_cast<Atom>(0x1fffffff));
    if (name) XFree(name);
  }
  expect(reported(BadAtom), "another error reaches the handler in place during the walk");
  errors.clear();
  char* name = nullptr;
  XFetchName(display, window, &name);
  XSync(display, False);
  expect(reported(BadWindow), "after the walk a vanished window is an error again");

  XCloseDisplay(display);
  if (failures == 0) std::printf("x window walk: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
