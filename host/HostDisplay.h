#pragma once

#include <SDL.h>

// The window's display connection. When it breaks (the X server ends, or it
// closes this client's connection: a desktop logging out, a remote display
// dropping) Xlib's default answer is exit() from inside whatever call met the
// break, and the window teardown the exit handler then does waits on the dead
// connection for ever. Watched, a break is only noted: the call that met it
// returns, and the host ends the game as a window close does, without calling
// into that display again.

// Notes a broken connection from now on, whatever display it is to; called
// before the video subsystem connects. Xlib still ends the process after
// such a note until host_watch_display has taken the connection over: the
// exit handler then shuts down without calling into the dead display.
void host_note_display_loss();
// Keeps the process going when the connection of the display the window is
// on breaks. Only X11 displays are watched; with another video driver
// nothing changes.
void host_watch_display(SDL_Window* window);
// True once the watched display's connection has broken.
bool host_display_lost();
