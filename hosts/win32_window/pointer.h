// The mouse on the text: the cell under the pointer, a selection made by dragging, as a
// terminal selects (from the cell where the button went down to the cell under the
// pointer, row after row in reading order), and what a click on the text does. The
// cells are the frame's: its rows of text, and in them the buffer's columns, so that a
// selection stays on its text while the view scrolls. Pure: positions and frames in,
// cells, text and keys out.
//
// A click without a move is a choice: on a menu's option it types the option's keys, on
// the text at a pause it goes on. A move of more than a few pixels with the button down
// is a selection.
#pragma once

#include <optional>
#include <string>

#include "console/frame.h"
#include "hosts/win32_window/layout.h"

namespace kvarbunya::win32_window {

struct TextCell {
  int row = 0;  // in the frame's text
  int column = 0;
  friend bool operator==(const TextCell&, const TextCell&) = default;
  friend auto operator<=>(const TextCell&, const TextCell&) = default;
};

// The view's corner in the frame's text: its first row, and its first column.
struct ViewCorner {
  int top = 0;
  int left = 0;
};

// The cell under the client area's pixel (x, y) for a view from `corner` onto `frame`:
// outside the text, the nearest cell of the text the view shows.
TextCell CellAt(const TextLayout& layout, const Frame& frame, ViewCorner corner, int x, int y);

struct Selection {
  TextCell anchor;  // where the drag began
  TextCell end;     // where the pointer is

  TextCell First() const { return anchor < end ? anchor : end; }
  TextCell Last() const { return anchor < end ? end : anchor; }
  bool Contains(int row, int column) const {
    const TextCell cell{row, column};
    return cell >= First() && cell <= Last();
  }
};

// The selection in the next frame's text, whose row i is what row i + text_shift was
// (FrameChange): on the same text, cut at the top; nullopt once all of it has gone out,
// or where the new text is laid out afresh.
std::optional<Selection> Carried(const Selection& selection, const FrameChange& change, int text_rows);

// The selected text, UTF-8: each row's part, its trailing blanks cut, the rows joined by
// "\n", except that a row flowed on from the row above is joined with a space, as the
// buffer has it.
std::string SelectedText(const Selection& selection, const Frame& frame);

// Whether the pointer moved far enough from where the button went down to be a drag:
// `threshold` is the system's drag rectangle's size.
bool IsDrag(int dx, int dy, PixelSize threshold);

// What a click on the text's row `row` types, for a frame that waits: an option's keys
// at a menu or the wish list, Enter at a pause; nothing elsewhere, and nothing while the game prints.
std::string ClickKeys(const Frame& frame, int row);

// The choice under row `row`, while the frame waits at a menu; nullptr elsewhere.
const Choice* ChoiceUnder(const Frame& frame, int row);

}  // namespace kvarbunya::win32_window
