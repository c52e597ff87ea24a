// What the terminal console shows, painted into a grid: the frame with the title and
// the close box, the view of the console's frame (console/frame.h), the scroll bar, the
// caret, and the error box over them. Pure: the frame and the layout in, the grid out.
//
// A picture also says which rows of the terminal its view takes, so that the painter
// can scroll them by the frame's own shift instead of drawing them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/console_window.h"
#include "console/frame.h"
#include "hosts/terminal/grid.h"
#include "hosts/terminal/layout.h"

namespace kvarbunya {

// Which rows of the terminal the view takes.
struct ShownView {
  int first_row = 0;
  int rows = 0;

  friend bool operator==(const ShownView&, const ShownView&) = default;
};

struct TerminalPicture {
  TerminalGrid grid;
  // None when nothing but the view's own rows may scroll it: no frame, or a box over it.
  std::optional<ShownView> view;
};

// `frame` on a terminal of `rows` x `columns` laid out as `layout`, with the error box
// over it where there is one. `frame` may be null (nothing presented yet); `utf8`: the
// terminal shows Unicode, so the close box and the scroll bar's thumb are drawn as
// such rather than with plain letters and reverse video. A frame made for another size
// than the layout's view (the terminal has just changed its size) shows what of it fits.
TerminalPicture PaintPicture(int rows, int columns, const Frame* frame, const FrameLayout& layout,
                             const ErrorBoxLayout* error_box, bool utf8);
// The same painted into `picture`, in the room its grid has.
void PaintPicture(TerminalPicture& picture, int rows, int columns, const Frame* frame,
                  const FrameLayout& layout, const ErrorBoxLayout* error_box, bool utf8);

// What is left on the terminal's normal screen at the end, to be read and copied from
// its scrollback: the window's text up to the cursor, CP1251, a row each, without the
// blank rows after it. Where `columns` (the terminal's width) is narrower than the
// buffer, its paragraphs are flowed to that width as the console flows them, so that
// the terminal never cuts a row inside a word; otherwise the buffer's rows as they are.
std::vector<std::string> StoryToLeave(const ConsoleWindow& window, int columns);

// What the frames say of the view since the last picture shown: row i of the view
// shows what row i + shift showed, but for the rows marked changed. Nothing is known
// once a frame was made afresh.
struct ViewChange {
  bool known = true;
  int shift = 0;
  std::vector<bool> changed;  // by row of the view; a row past its end counts as changed
};

// The changes of the frames presented since the last picture shown, added up: row i
// shows what row i + view_shift showed, which showed what the row view_shift below
// that did, unless either frame changed it.
class ViewMove {
 public:
  void Add(const FrameChange& change);
  // What changed up to the picture about to be shown; the next counts from that picture.
  ViewChange Take();

 private:
  ViewChange change_;
  bool fresh_ = true;  // no frame since the last picture
};

// A scroll of rows [first_row, first_row + rows) of the terminal by `shift` rows, up
// when positive, down when negative; none when `shift` is 0.
struct TerminalScroll {
  int first_row = 0;
  int rows = 0;
  int shift = 0;

  friend bool operator==(const TerminalScroll&, const TerminalScroll&) = default;
};

// How the terminal gets from showing `before` to showing `now`, as `change` says the
// view went from one to the other: scrolled by the frames' shift where that leaves
// fewer cells to draw than drawing them where they stand. Where text repeats, a row the
// shift leaves to draw may stand in `before` already, further up or down: the shifts
// that bring such rows where they go are counted too, and the cheapest way wins (the
// frames' shift a tie among scrolls, not scrolling a tie with it). Rows at either end
// of the view that stay as they are may be left out of the scroll, so that they stay
// too. None unless both pictures have their views on the same rows of the same terminal.
TerminalScroll CheapestScroll(const TerminalPicture& before, const TerminalPicture& now,
                              const ViewChange& change);
// The same with each picture's RowHashes, made once a picture by whoever keeps it.
TerminalScroll CheapestScroll(const TerminalPicture& before, std::span<const std::uint64_t> before_rows,
                              const TerminalPicture& now, std::span<const std::uint64_t> now_rows,
                              const ViewChange& change);

// A hash of each row of `grid`: rows with the same hash are taken to be the same, so
// that rows are compared cell by cell only where they differ.
std::vector<std::uint64_t> RowHashes(const TerminalGrid& grid);
// The hash RowHashes gives a blank row `columns` wide.
std::uint64_t BlankRowHash(int columns);

}  // namespace kvarbunya
