// The terminal console's painter: copies a picture (picture.h) into curses' screen and
// sends the terminal what changed.
//
// ncurses finds that the terminal can scroll only from lines that are unique on both
// the old and the new screen; text that repeats has none, and every printed line would
// redraw the whole view. The painter knows better: the frames say how far the view's
// text moved since the last picture, and where scrolling the view's rows of the
// terminal by that much leaves less to draw, the painter scrolls them itself, in the
// same write as the update, tells curses what the terminal shows now, and leaves the
// rest to curses' own comparison: the rows that came in and the cells of the frame that
// changed. Only the cells that differ from what curses holds are copied into it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/ncurses_wide.h"
#include "hosts/terminal/picture.h"

namespace kvarbunya {

class TerminalPainter {
 public:
  // `utf8`: the locale encodes Unicode, so arrows and the shaded track are sent as
  // such; otherwise through the terminal's alternate character set.
  explicit TerminalPainter(bool utf8);
  ~TerminalPainter();
  TerminalPainter(const TerminalPainter&) = delete;
  TerminalPainter& operator=(const TerminalPainter&) = delete;

  bool Utf8() const { return utf8_; }
  // Brings the terminal up to date with `picture`, the caret where it wants it; `change`
  // is what the frames say of its view since the last picture shown. The picture is
  // kept, and `picture` left with the one it replaces, or none: room to paint the next.
  void Show(TerminalPicture& picture, const ViewChange& change);
  // Nothing on the terminal can be trusted (after a resize): the next Show redraws it whole.
  void StartAfresh();

 private:
  // Scrolls rows [top, top + rows) of the terminal by `shift` (up when positive) with
  // the next update, and tells curses; false when the terminal cannot, and nothing was done.
  bool ScrollTerminal(int top, int rows, int shift);
  // Whether the terminal can scroll rows [top, bottom] by `shift` without text coming
  // back from its memory.
  static bool CanScroll(int top, int bottom, int shift);
  // Sends curses' output buffer the sequences that scroll rows [top, bottom] by
  // `shift`, the cursor left where it was.
  static void SendScroll(int top, int bottom, int shift);
  // Copies `columns` cells from `cells[first_column]` on into row `row` of `window`.
  void CopyOut(WINDOW* window, const GridCell* cells, int row, int first_column, int columns);

  bool utf8_;
  bool caret_shown_ = true;
  // What the terminal shows since the last Show, unless it has to be redrawn whole.
  std::optional<TerminalPicture> shown_;
  std::vector<std::uint64_t> shown_rows_;  // RowHashes of shown_
  std::vector<cchar_t> cells_;             // CopyOut's row, kept for its room
  WINDOW* edge_ = nullptr;                 // the terminal's first column, for ScrollTerminal
};

}  // namespace kvarbunya
