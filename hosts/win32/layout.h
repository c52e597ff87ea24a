// Where the window's text goes in a Win32 console's screen buffer. Pure: tests give it
// sizes, not a console.
//
// Where the console took the game's buffer size (117 x 40, or more) and its window shows
// whole rows of it, the whole buffer is written at the top left and the console's own
// window and scroll bars are the view: the console window is moved to the view's place.
// Where it kept a smaller size of its own (Wine on a Unix terminal, a pseudo console
// such as Windows Terminal's), or its window is narrower than a row, the console's
// visible part is the view, and the rows the view shows (flowed to its width, where it
// is narrower) are written there.
#pragma once

namespace kvarbunya::win32 {

// A console screen buffer's size and the part of it its window shows.
struct ConsoleGeometry {
  int buffer_columns = 0;
  int buffer_rows = 0;
  int window_left = 0;
  int window_top = 0;
  int window_columns = 0;
  int window_rows = 0;
};

struct Placement {
  // The whole buffer is written at 0, 0 and the console window moves with the view;
  // otherwise only the view is written, with its top left at `left`, `top`.
  bool whole_buffer = false;
  int left = 0;
  int top = 0;
  // The size of the view: the console window's, never more than the game's buffer.
  int view_rows = 1;
  int view_columns = 1;

  friend bool operator==(const Placement&, const Placement&) = default;
};

Placement PlaceText(const ConsoleGeometry& console, int rows, int columns);

}  // namespace kvarbunya::win32
