// The desktop window console, on SDL2 with SDL_ttf and fontconfig: the screen buffer in
// a resizable window, black fixed-pitch text on white, sized to show all 117 x 40 cells
// where the screen allows and sharp at any pixel density, with both scroll bars, the
// program's own question-mark icon and a blinking caret while a key is awaited.
//
// - Characters come from SDL's text input, UTF-8 to CP1251; Enter, Escape, Backspace,
//   Tab and Ctrl+letters from key presses; Ctrl+C and Ctrl+Break are the break key.
//   Arrows, Page Up/Down, Home/End, the wheel and the scroll bars scroll the view.
// - The close button, Alt+F4, the window manager's close, SIGTERM and SIGHUP close the
//   window; SIGINT is the break key.
// - The window's title is the console's.
// - The window is drawn only when something changed, once before each wait; waiting
//   blocks in SDL's event queue, woken by posted events (a signal, the caret's blink,
//   which stops after ten seconds without a key).
// - The run-time error report is a message box (error_box.*).
//
// The jobs are in files of their own: session.* (SDL, the window, its size, the
// signals' wake-up), painter.*, font.*, error_box.*, and the pure layout.* (the view
// and the scroll bars), keys.*, caret.h and icon.*.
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

}  // namespace kvarbunya
