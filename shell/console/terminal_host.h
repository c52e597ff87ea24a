// The full-screen terminal console, on ncursesw: a frame with the title and a close
// box, the view onto the screen buffer with scroll bars where the terminal is smaller,
// keys decoded by ncurses, the mouse for the wheel and the close box.
#pragma once

#include <memory>

#include "shell/console/host.h"

namespace kvarbunya {

// Starts the terminal console on standard input and output, or returns nullptr when
// the terminal cannot be started (an unknown TERM, say), so that the caller can fall
// back to the stream console. The terminal is put back when the host is destroyed,
// and on every other way out.
std::unique_ptr<ConsoleHost> OpenTerminalHost();

}  // namespace kvarbunya
