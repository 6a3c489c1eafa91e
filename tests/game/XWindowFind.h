// Finding a window by its title in the display's window tree, as a person
// at the display would see it (x_window_tool and its test).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstring>

namespace xwindow {

// While it lives, the errors a window that went away causes (BadWindow) are
// ignored: the tree changes under the walk as programs open and close their
// windows. Every other error goes to the handler that was there before.
class VanishedWindowsIgnored {
 public:
  explicit VanishedWindowsIgnored(Display* display) : display_(display) {
    XSync(display_, False);
    previous() = XSetErrorHandler(handle);
  }
  ~VanishedWindowsIgnored() {
    // The walk's errors all arrive before the handler goes.
    XSync(display_, False);
    XSetErrorHandler(previous());
  }
  VanishedWindowsIgnored(const VanishedWindowsIgnored&) = delete;
  VanishedWindowsIgnored& operator=(const VanishedWindowsIgnored&) = delete;

 private:
  static XErrorHandler& previous() {
    static XErrorHandler handler = nullptr;
    return handler;
  }
  static int handle(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow) return 0;
    return previous() ? previous()(display, error) : 0;
  }

  Display* display_;
};

namespace detail {

inline Window findIn(Display* display, Window window, const char* title) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    bool match = std::strcmp(name, title) == 0;
    XFree(name);
    if (match) return window;
  }
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) found = findIn(display, children[i], title);
  if (children) XFree(children);
  return found;
}

}  // namespace detail

// The first window titled `title` in the tree under `top`, or 0. A window
// gone while the walk reaches it is no match and no error.
inline Window findWindow(Display* display, Window top, const char* title) {
  VanishedWindowsIgnored ignoring(display);
  return detail::findIn(display, top, title);
}

}  // namespace xwindow
