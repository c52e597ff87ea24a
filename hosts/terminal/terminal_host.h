// The full-screen terminal console, on ncursesw: a frame with the title and a close
// box, the view of the console's frame with a scroll bar where its rows do not fit,
// keys decoded by ncurses, the mouse for the wheel and the close box.
//
// - Keys come in raw mode: Ctrl+letters are 1 to 25, Enter 13, Backspace 8, Tab 9, a
//   lone Escape 27; Ctrl+C is the break key, and Ctrl+Z stops the game as in any Unix
//   terminal (the terminal put back, and the game drawn afresh once it goes on). Any other sequence that
//   starts with Escape is swallowed whole. Arrows, Page Up/Down, Home/End (with or without Ctrl) and the
//   wheel scroll the view. UTF-8 input becomes CP1251.
// - F10, F12, the close box, Alt+F4, SIGTERM, SIGHUP and the end of input close the
//   window; once the game is over, Escape, q, Ctrl+C and Ctrl+D too, but not keys
//   typed before it was.
// - A terminal narrower than the buffer shows the frame's paragraphs flowed to its
//   width (console/presenter.h), and says so on the frame.
// - At the end the story is left on the terminal's normal screen, and nothing the
//   mouse still sends reaches the shell.
// - The terminal's title follows the window's where the terminal takes one, and is
//   given back at the end.
// - The terminal paints the frame presented before each wait, not after every line;
//   the view, its scrolling and the title are the frame's, the host keeps none.
// - Waiting blocks on the input and the signals' wake-up; nothing is polled in a loop.
// - The run-time error report is a box with an OK button; once it is dismissed, the
//   terminal is put back and the message goes to standard error.
//
// The jobs are in files of their own: session.* (start, modes, title, restore),
// picture.* and grid.* (what to show, as a grid of cells), painter.* (sending it through
// curses, scrolling the terminal where that is cheaper), input.* (the input wait),
// error_box.*, and the pure layout.* and keys.*.
#pragma once

#include <memory>

#include "console/host.h"

namespace kvarbunya {

// Starts the terminal console on standard input and output when both are a terminal
// and TERM names one; nullptr otherwise, or when the terminal cannot be started, so
// that the caller can go on to the next console (for a TERM with no description, after
// a line on standard error saying so). Installs the signal handlers first.
// The terminal is put back when the host is destroyed, and on every other way out, a
// crash included.
std::unique_ptr<ConsoleHost> OpenTerminalHost();

}  // namespace kvarbunya
