// Drives a program's window from outside, as a person at the display would:
//   x_window_tool wait TITLE SECONDS   waits until a window of that title exists
//   x_window_tool grab TITLE OUT.png   writes the window's pixels; status 2 when
//                                      they are all one colour (a blank frame)
//   x_window_tool close TITLE          asks the window to close (WM_DELETE_WINDOW)
//   x_window_tool kill TITLE           has the server close the connection of
//                                      the window's client (XKillClient)
//   x_window_tool destroy TITLE        destroys the window, as another client
//                                      may (its owner's requests on it fail)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "XWindowFind.h"

namespace {

bool writePng(const char* path, int width, int height, const std::vector<unsigned char>& rgb) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, const_cast<unsigned char*>(&rgb[size_t(y) * width * 3]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

// The part of the window on the screen, read from the root window: a window
// reaching past the screen's edge cannot be read by itself.
int grab(Display* display, Window window, const char* path) {
  XWindowAttributes attributes, screen;
  XGetWindowAttributes(display, window, &attributes);
  Window root = DefaultRootWindow(display), child;
  XGetWindowAttributes(display, root, &screen);
  int x0 = 0, y0 = 0;
  XTranslateCoordinates(display, window, root, 0, 0, &x0, &y0, &child);
  int x1 = std::min(x0 + attributes.width, screen.width), y1 = std::min(y0 + attributes.height, screen.height);
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  if (x1 <= x0 || y1 <= y0) return 1;
  attributes.width = x1 - x0;
  attributes.height = y1 - y0;
  XImage* image = XGetImage(display, root, x0, y0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return 1;
  std::vector<unsigned char> rgb(size_t(attributes.width) * attributes.height * 3);
  unsigned long first = XGetPixel(image, 0, 0);
  bool blank = true;
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      blank = blank && pixel == first;
      unsigned char* out = &rgb[(size_t(y) * attributes.width + x) * 3];
      out[0] = (pixel & image->red_mask) >> 16;
      out[1] = (pixel & image->green_mask) >> 8;
      out[2] = pixel & image->blue_mask;
    }
  }
  XDestroyImage(image);
  if (!writePng(path, attributes.width, attributes.height, rgb)) return 1;
  std::printf("%s: %dx%d%s\n", path, attributes.width, attributes.height, blank ? ", blank" : "");
  return blank ? 2 : 0;
}

void askToClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s wait|grab|close|kill|destroy TITLE [SECONDS|OUT.png]\n", argv[0]);
    return 64;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  const std::string command = argv[1];
  const char* title = argv[2];
  int tries = command == "wait" && argc > 3 ? std::atoi(argv[3]) * 10 : 1;
  Window window = 0;
  for (int i = 0; i < tries && !window; ++i) {
    window = xwindow::findWindow(display, DefaultRootWindow(display), title);
    if (!window && i + 1 < tries) usleep(100000);
  }
  int status = 0;
  if (!window) {
    std::fprintf(stderr, "no window \"%s\"\n", title);
    status = 1;
  } else if (command == "grab" && argc > 3) {
    status = grab(display, window, argv[3]);
  } else if (command == "close") {
    askToClose(display, window);
  } else if (command == "kill") {
    XKillClient(display, window);
    XSync(display, False);
  } else if (command == "destroy") {
    XDestroyWindow(display, window);
    XSync(display, False);
  }
  XCloseDisplay(display);
  return status;
}
