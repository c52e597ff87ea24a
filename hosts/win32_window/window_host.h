// The game's own window on Windows: a native Win32 window (no SDL, no DLL beside the
// program) that paints the console's frames (console/frame.h) with GDI, black
// fixed-pitch text on white, in the largest font that shows the whole 117 x 40 buffer
// and never smaller than a readable one (where 117 columns do not fit at that size, the
// text flows to the window's width), with both native scroll bars, the system's
// question-mark icon and the system's caret while a key is awaited.
//
// - Characters come from WM_CHAR; Enter, Escape, Backspace, Tab and Ctrl+letters from
//   key presses; Ctrl+C and Ctrl+Break are the break key, except that Ctrl+C copies
//   while text is selected. Arrows, Page Up/Down, Home/End, the wheel (with Shift:
//   sideways) and the scroll bars scroll the view. Alt and the Windows key with a key
//   give nothing (keys.h).
// - The window's own keys never reach the game: Ctrl+plus, Ctrl+minus, Ctrl+0 and Ctrl
//   with the wheel zoom; F11 and Alt+Enter go full screen and back; a drag with the
//   mouse selects text, Ctrl+Shift+C, Ctrl+Insert (or Ctrl+C) copy it as Unicode text,
//   Escape or a click clears it.
// - A click on a menu's option chooses it, a click on the text at a pause goes on; the
//   option under the pointer is shown (pointer.h).
// - The close button, Alt+F4 and the end of the session close the window: 255 during
//   play, the game's own code once it is over. Then a line along the bottom says so,
//   and Escape, q (й), Ctrl+D, the break key and F10 close the window too
//   (console/close_keys.h); keys pressed before the end never do.
// - The title is the console's; the window follows the screen's density (per monitor,
//   as the manifest declares: WM_DPICHANGED).
// - The window is painted once for each frame; waiting blocks in GetMessageW.
// - The run-time error report is the system's message box: a stop icon, OK, the
//   system's own caption, system-modal.
//
// The jobs are in files of their own: font.* (the face and its sizes), painter.*,
// clipboard.*, and the pure layout.* (the text's place, the font's size, the zoom,
// the end line), keys.* and pointer.* (the cell under the mouse, the selection, clicks).
#pragma once

#include <memory>
#include <string_view>

#include "console/host.h"

namespace kvarbunya {

// Opens the window; nullptr where it cannot open, with the reason shown in a message
// box and written to standard error and the debugger's output.
std::unique_ptr<ConsoleHost> OpenWin32WindowHost();

// Shows a text of the program's own (the answer to --help or --version, or why the
// command line is refused) in a message box, a stop icon on it where it is a refusal;
// where standard output (standard error for a refusal) leads somewhere (a pipe, a file,
// a console), the text is written there too, for whoever started the program from a
// script or a shell.
enum class MessageKind { kAnswer, kRefusal };
void ShowProgramMessage(std::string_view utf8, MessageKind kind);

}  // namespace kvarbunya
