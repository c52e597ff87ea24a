// The game in a Win32 console: cmd.exe's, PowerShell's, Windows Terminal's, or the one
// Windows opens for a double click.
//
// - The text goes into a screen buffer of the game's own, made active while the game
//   runs and sized 117 x 40 with the window to fit where the console allows; the
//   console's own scroll bars then scroll it. Where the console keeps a size of its own
//   (Wine on a Unix terminal, a pseudo console), the view onto the text is drawn in
//   what it shows, and the scroll keys move it; where that is narrower than the text,
//   its sentences flow to its width. The console is painted once a wait, from the
//   frame the window presents (painter.h), never line by line. Black text on white;
//   the caret shows only while a key is awaited.
// - The title is the window's, set with SetConsoleTitleW; the one before is given back
//   when the game ran in a console it did not open, as is the shell's screen buffer
//   and its input modes.
// - Keys come from ReadConsoleInputW (keys.h); Ctrl+C and Ctrl+Break are the break,
//   closing the console window (and a logoff or shutdown) closes the game: it exits
//   255 at once (control.h).
// - Waiting blocks in WaitForMultipleObjects on the console's input and the control
//   handler's event: no processor time is used.
// - The run-time error report is a message box with a stop icon, one OK button, the
//   system's caption and system-modal; where no box can be shown, and in a console
//   the game did not open, the message goes to standard error too.
// - Once the game is over, its text stays until the console is closed: by the keys
//   that close a finished window (console/close_keys.h: Escape, q or й, Ctrl+D, the
//   break key) or F10, as in the terminal console, in a console the game opened as in
//   a shell's, which gets its console back. Keys typed before the game ended never
//   close it.
#pragma once

#include <memory>

#include "console/host.h"

namespace kvarbunya {

// The Win32 console host on standard input and output when both are a console;
// nullptr otherwise (redirected), so that the caller goes on to the stream host.
std::unique_ptr<ConsoleHost> OpenWin32ConsoleHost();

// What the frames cost in calls of the console's screen buffer, for the tests.
struct Win32ConsoleCalls {
  int frames = 0;         // frames painted
  int buffer_info = 0;    // GetConsoleScreenBufferInfo calls, in all
  int output_writes = 0;  // WriteConsoleOutputW calls, in all
  // The most calls of each from one frame to the end of the next (the first counted
  // from the end of the console's opening): what a wait costs at most.
  int most_buffer_info = 0;
  int most_output_writes = 0;
};
// The same host, counting into `calls`, which outlives it.
std::unique_ptr<ConsoleHost> OpenCountedWin32ConsoleHost(Win32ConsoleCalls& calls);

// The stream console on Windows: UTF-8 lines to standard output and keys from standard
// input, as the stream console elsewhere does (hosts/stream). Where one of them is
// still a console, lines are written to it as text and keys read from it as keys.
// It always starts.
std::unique_ptr<ConsoleHost> OpenWin32StreamHost();

}  // namespace kvarbunya
