#pragma once

#include <SDL.h>

// The window's display connection. When it breaks (the X server ends, or it
// closes this client's connection: a desktop logging out, a remote display
// dropping) Xlib's default answer is exit() from inside whatever call met the
// break, and the window teardown the exit handler then does waits on the dead
// connection for ever. Watched, a break is only noted: the call that met it
// returns, and the host ends the game as a window close does, without calling
// into that display again.

// Starts watching the display the window is on. Only X11 displays are
// watched; with another video driver nothing changes.
void host_watch_display(SDL_Window* window);
// True once the watched display's connection has broken.
bool host_display_lost();
