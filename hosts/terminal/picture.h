// What the terminal console shows, painted into a grid: the frame with the title and
// the close box, the view onto the screen buffer, the scroll bars, the caret, and the
// error box over them. Pure: the window and the layout in, the grid out.
//
// A picture also says which part of the buffer its view shows, so that the next one
// can tell whether the terminal may scroll the view's rows instead of drawing them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "console/console_window.h"
#include "hosts/terminal/grid.h"
#include "hosts/terminal/layout.h"

namespace kvarbunya {

// Which rows of the terminal the view takes and what of the buffer they show.
struct ShownView {
  int terminal_rows = 0;
  int terminal_columns = 0;
  int first_row = 0;  // the view's rows on the terminal
  int rows = 0;
  int view_top = 0;  // the buffer's row (the wrapped row, when wrapped) and column the view starts at
  int view_left = 0;
  std::uint64_t scrolled_rows = 0;  // ConsoleWindow::ScrolledRows() when painted
  // The lines show wrapped: how far the text moved is not known from the rows alone.
  bool wrapped = false;

  friend bool operator==(const ShownView&, const ShownView&) = default;
};

struct TerminalPicture {
  TerminalGrid grid;
  // None when nothing but the view's own rows may scroll it: no window, or a box over it.
  std::optional<ShownView> view;
};

// The window on a terminal of `rows` x `columns` laid out as `layout`, with the error
// box over it where there is one. `window` may be null (nothing to show yet); `utf8`:
// the terminal shows Unicode, so the close box and the scroll bars' thumbs are drawn
// as such rather than with plain letters and reverse video. Where the layout is
// narrow, the lines show wrapped from the wrapped row `wrapped_top`; without one, from
// where the least scroll from the top shows the cursor.
TerminalPicture PaintPicture(int rows, int columns, const ConsoleWindow* window, const FrameLayout& layout,
                             const ErrorBoxLayout* error_box, bool utf8,
                             std::optional<int> wrapped_top = std::nullopt);

// How many rows the view's text moved up between two pictures (down when negative):
// what the buffer scrolled and the view moved, when both show the same columns on the
// same rows of a terminal of the same size and the move is shorter than the view. 0
// otherwise.
int ScrollBetween(const ShownView& before, const ShownView& now);

// A scroll of rows [first_row, first_row + rows) of the terminal by `shift` rows, up
// when positive, down when negative; none when `shift` is 0.
struct TerminalScroll {
  int first_row = 0;
  int rows = 0;
  int shift = 0;

  friend bool operator==(const TerminalScroll&, const TerminalScroll&) = default;
};

// The scroll within the view's rows that leaves the fewest cells to draw on the way
// from showing `before` to showing `now`. The view's own move wins a tie and is always
// in the running, but text that repeats may be cheaper to reach by another: what
// counts is the cells. Rows at either end of the view that stay as they are may be
// left out of the scroll, so that they stay too. None unless both pictures have their
// views on the same rows of the same terminal.
TerminalScroll CheapestScroll(const TerminalPicture& before, const TerminalPicture& now);
// The same with each picture's RowHashes, made once a picture by whoever keeps it.
TerminalScroll CheapestScroll(const TerminalPicture& before, std::span<const std::uint64_t> before_rows,
                              const TerminalPicture& now, std::span<const std::uint64_t> now_rows);

// A hash of each row of `grid`: rows with the same hash are taken to be the same, so
// that rows are compared cell by cell only where they differ.
std::vector<std::uint64_t> RowHashes(const TerminalGrid& grid);

}  // namespace kvarbunya
