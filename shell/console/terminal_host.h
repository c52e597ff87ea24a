// The full-screen terminal console, on ncursesw: a frame with the title and a close
// box, the view onto the screen buffer with scroll bars where the terminal is smaller,
// keys decoded by ncurses, the mouse for the wheel and the close box.
//
// - Keys come in raw mode: Ctrl+letters are 1 to 26, Enter 13, Backspace 8, Tab 9, a
//   lone Escape 27; Ctrl+C is the break key. Any other sequence that starts with Escape
//   is swallowed whole. Arrows, Page Up/Down, Home/End (with or without Ctrl) and the
//   wheel scroll the view. UTF-8 input becomes CP1251.
// - F10, the close box, Alt+F4, SIGTERM, SIGHUP and the end of input close the window.
// - The terminal's title follows the window's where the terminal takes one, and is
//   given back at the end.
// - Waiting blocks on the input and the signal pipe; nothing is polled in a loop.
// - The run-time error report is a box with an OK button; once it is dismissed, the
//   terminal is put back and the message goes to standard error.
#pragma once

#include <memory>

#include "shell/console/host.h"

namespace kvarbunya {

// Starts the terminal console on standard input and output, or returns nullptr when
// the terminal cannot be started (an unknown TERM, say), so that the caller can fall
// back to the stream console. Under the C or POSIX locale it switches to C.UTF-8, so
// that Russian shows. The terminal is put back when the host is destroyed, and on
// every other way out, a crash included. Call signals::Install() first.
std::unique_ptr<ConsoleHost> OpenTerminalHost();

}  // namespace kvarbunya
