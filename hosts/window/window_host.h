// The desktop window console, on SDL2 with SDL_ttf and fontconfig: the screen buffer in
// a resizable window, black fixed-pitch text on white, sized to show all 117 x 40 cells
// where the screen allows and sharp at any pixel density, with both scroll bars, the
// program's own question-mark icon and a blinking caret while a key is awaited.
//
// - Characters come from SDL's text input, UTF-8 to CP1251; Enter, Escape, Backspace,
//   Tab and Ctrl+letters from key presses; Ctrl+C and Ctrl+Break are the break key
//   (Ctrl+C while text is selected copies it instead, and clears the selection).
//   Arrows, Page Up/Down, Home/End, the wheel and the scroll bars scroll the view.
//   Alt and Super with a key give nothing.
// - The window's own keys never reach the game: Ctrl+plus, Ctrl+minus, Ctrl+0 and Ctrl
//   with the wheel zoom (the font otherwise follows the window's size: the largest that
//   shows the whole buffer, but never below a desktop's 10.5 pt: there fewer rows show,
//   and the console's text flows to the columns that fit); F11 and Alt+Enter go full
//   screen and back; a drag with the mouse selects text (and makes it X's primary
//   selection), Ctrl+Shift+C or Ctrl+Insert copies it, Escape or a click clears it.
// - A click on an option of the frame types its keys; one on the text at a pause or the
//   restart prompt goes on, as Enter does; the option under the pointer shows inverse. A
//   press that moves more than a few pixels is a drag: it selects, and chooses nothing.
// - The close button, Alt+F4, the window manager's close, SIGTERM and SIGHUP close the
//   window; SIGINT is the break key.
// - The window's title is the console's. Once the game is over, a line along its bottom
//   says so and how to close it (end_line.*); Escape, q (й), Ctrl+D, the break key and
//   F10 close it then, as in every console with a finished state (console/close_keys.h),
//   but none typed before.
// - The window paints the console's frames (console/frame.h), drawn only when something
//   changed, once before each wait; waiting blocks in SDL's event queue, woken by
//   posted events (a signal, the caret's blink, which stops after ten seconds without a
//   key).
// - The run-time error report is a box drawn in the window (error_box.*), which a close
//   or break signal dismisses as its OK button does.
// - A lost display ends the game with the code it would have ended with; a window that
//   another X program destroys is closed, as by its close button (display_loss.*).
//
// The jobs are in files of their own: session.* (SDL, the window, its size, the
// signals' wake-up), painter.*, font.*, display_loss.*, and the pure layout.* (the
// view, the scroll bars, the error box), keys.*, selection.*, zoom.*, error_box.*,
// caret.h and icon.*.
#pragma once

#include <memory>

#include "console/host.h"

typedef struct SDL_Window SDL_Window;

namespace kvarbunya {

// Opens the window console where there is a display SDL can open a window on and a
// font with Cyrillic; nullptr otherwise, so that the caller can go on to the next
// console, with the reason written to standard error. Installs the signal handlers
// first. Everything is put back when the host is destroyed.
std::unique_ptr<ConsoleHost> OpenWindowHost();

// The SDL window of a host OpenWindowHost made, for tests; nullptr for any other host.
SDL_Window* SdlWindowOf(const ConsoleHost& host);

// Where such a host draws the view's cells, and their size, in drawable pixels; for tests.
struct WindowTextArea {
  int x = 0;
  int y = 0;
  int cell_width = 0;
  int cell_height = 0;
  int end_line_y = 0;  // where the end line starts, once the game is over
  int end_line_height = 0;
};
WindowTextArea TextAreaOf(const ConsoleHost& host);

}  // namespace kvarbunya
