/*
 * Picks between writing the whole text at 0, 0 and writing a view fitted to the console's buffer.
 * `rows` and `columns` must be at least 1, or the bounds given to std::clamp cross.
 */
#include "hosts/win32/layout.h"

#include <algorithm>

namespace kvarbunya::win32 {

Placement PlaceText(const ConsoleGeometry& console, int rows, int columns) {
  Placement placement;
  placement.whole_buffer =
      console.buffer_rows >= rows && console.buffer_columns >= columns && console.window_columns >= columns;
  placement.view_rows = std::clamp(console.window_rows, 1, rows);
  placement.view_columns = std::clamp(console.window_columns, 1, columns);
  if (!placement.whole_buffer) {
    // The view is drawn where the console shows its window, kept inside the buffer.
    placement.view_rows = std::min(placement.view_rows, std::max(console.buffer_rows, 1));
    placement.view_columns = std::min(placement.view_columns, std::max(console.buffer_columns, 1));
    // The view's size is settled first, as the offset depends on it: with a buffer 100 wide, a
    // view of 80 and a window at 30, left is 20.
    placement.left =
        std::clamp(console.window_left, 0, std::max(console.buffer_columns - placement.view_columns, 0));
    placement.top = std::clamp(console.window_top, 0, std::max(console.buffer_rows - placement.view_rows, 0));
  }
  return placement;
}

}  // namespace kvarbunya::win32
