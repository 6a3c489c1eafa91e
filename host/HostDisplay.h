#pragma once

#include <SDL.h>

// The window's display connection. When it breaks (the X server ends, or it
// closes this client's connection: a desktop logging out, a remote display
// dropping) Xlib's default answer is exit() from inside whatever call met the
// break, and the window teardown the exit handler then does waits on the dead
// connection for ever. A protocol error (another client destroying the
// window, a server dying mid-request) is answered the same way by default,
// after six lines of its own. Watched, both are only noted: the call that
// met them returns, and the host ends the game as a window close does,
// without calling into that display again.

// Notes broken connections and protocol errors from now on, whatever
// display they come from; called before the video subsystem connects, so
// that SDL's own handler passes the errors it does not trap itself on to
// this one. Xlib still ends the process at a break until host_watch_display
// has taken the connection over: the exit handler then shuts down without
// calling into the dead display.
void host_watch_x_errors();
// Keeps the process going when the connection of the display the window is
// on breaks. Only X11 displays are watched; with another video driver
// nothing changes.
void host_watch_display(SDL_Window* window);
// From now on a break or an error met inside any call ends the process
// through end, which must not return: once the scripts have ended nothing is
// left to save, and returning would leave Xlib waiting in that call on a
// connection it has marked dead.
void host_end_at_display_loss(void (*end)());
// True once the display can no longer be used: its connection broke or it
// refused a request.
bool host_display_lost();
// True once the watched display's connection has broken.
bool host_display_broken();
// The first protocol error, as "<error> in request <request>"; empty when
// none came.
const char* host_display_error();
