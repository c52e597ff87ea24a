// The display going away under the window (the X server ended, or xkill cut the game's
// connection): Xlib calls its I/O error handler and, once that returns, ends the process
// with code 1 and its own words. Ours ends the game at once with the code it would have
// ended with: 255 during play, the game's own code once it has ended or behind the error
// box; one line of our own on standard error. Nothing the window console holds needs
// putting back (it never changes the terminal), so the handler does no more than write
// and _exit, both async-signal-safe.
//
// The window destroyed by another X program (xdotool windowclose): Xlib's handler of
// protocol errors would end the game with code 1 at the first request that names it.
// Ours takes such an error as the window gone, and the X server's word of its end
// (DestroyNotify) too; the host then ends as a close does.
#pragma once

#include <SDL.h>

namespace kvarbunya {

// Sets both handlers, before SDL opens the display, so that one that breaks during SDL's
// start is caught too and SDL's own handler, which passes errors on to the one it found,
// passes them to ours. Does nothing where the program is built without Xlib.
void WatchDisplay();
// The code the game ends with if the display goes now.
void SetExitCodeIfDisplayLost(int code);
// Where the line goes: standard error, but for the moment it is silenced (SDL's start),
// the descriptor it is kept in meanwhile.
void ReportDisplayLossTo(int fd);

// Watches for the end of `window` where SDL drives it on X (SDL then passes X's events
// on as SDL_SYSWMEVENT: only the window's end and its being covered or uncovered, which
// the session looks at); does nothing on any other display.
void WatchWindow(SDL_Window* window);
// Whether the watched window is gone: `event` tells of its end, or an X error has.
bool WindowDestroyed(const SDL_Event& event);

}  // namespace kvarbunya
