// The display going away under the window (the X server ended, or xkill cut the game's
// connection): Xlib calls its I/O error handler and, once that returns, ends the process
// with code 1 and its own words. Ours ends the game at once with the code it would have
// ended with: 255 during play, the game's own code once it has ended or behind the error
// box; one line of our own on standard error. Nothing the window console holds needs
// putting back (it never changes the terminal), so the handler does no more than write
// and _exit, both async-signal-safe.
#pragma once

namespace kvarbunya {

inline constexpr int kExitDisplayLost = 255;

// Sets the handler, where SDL drives an X display; does nothing on any other.
void WatchDisplay();
// The code the game ends with if the display goes now.
void SetExitCodeIfDisplayLost(int code);

}  // namespace kvarbunya
