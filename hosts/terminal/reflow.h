// Lines wrapped to a terminal narrower than the screen buffer: each row of the buffer
// shown as one or more rows of the view, broken at the last space that fits (a word
// longer than the view is cut), so that every character can be read without scrolling
// sideways. Presentation only: the window's buffer, cursor and view stay as they are.
// Pure: the window in, rows out.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/console_window.h"

namespace kvarbunya {

// A piece of a buffer row, shown as one row of the view.
struct WrappedPiece {
  int start = 0;   // the buffer column it starts at
  int length = 0;  // cells

  friend bool operator==(const WrappedPiece&, const WrappedPiece&) = default;
};

// `text` (trailing blanks left out) wrapped to `width` columns: at least one piece,
// each at most `width` long. The spaces a row is broken at are shown on neither side.
std::vector<WrappedPiece> WrapRow(std::string_view text, int width);

// The whole buffer wrapped to a width, and where the cursor shows in it.
class WrappedText {
 public:
  struct Row {
    int buffer_row = 0;
    WrappedPiece piece;
  };

  WrappedText(const ConsoleWindow& window, int width);

  int Rows() const { return int(rows_.size()); }
  const Row& At(int row) const { return rows_[std::size_t(row)]; }
  // The first wrapped row of a buffer row.
  int FirstOf(int buffer_row) const { return first_[std::size_t(buffer_row)]; }
  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }

 private:
  std::vector<Row> rows_;
  std::vector<int> first_;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
};

// Where a view of wrapped rows stands, kept by the host from one picture to the next.
// It follows the window's view rule in wrapped rows: a printed line and the start of
// a wait scroll it by the least that shows the cursor; scroll commands only scroll.
// It stands on a row of the buffer, so that it stays on the same text while the
// buffer scrolls.
class WrappedView {
 public:
  // Starts at a buffer row (the window's own view, when the lines begin to wrap).
  void StartAt(int buffer_row);
  // The next Top scrolls by the least that shows the cursor.
  void FollowCursor() { follow_ = true; }
  void Scroll(ScrollCommand command, const WrappedText& text, int view_rows, std::uint64_t scrolled_rows);
  // The wrapped row at the top of a view of `view_rows` rows onto `text`; the window's
  // ScrolledRows() tells how far the buffer moved since the last call.
  int Top(const WrappedText& text, int view_rows, std::uint64_t scrolled_rows);

 private:
  void Settle(const WrappedText& text, int view_rows, std::uint64_t scrolled_rows);
  void StandAt(const WrappedText& text, int top);

  int anchor_row_ = 0;  // the buffer row at the top, and how many of its wrapped rows are above
  int anchor_offset_ = 0;
  std::uint64_t scrolled_rows_ = 0;
  bool follow_ = true;
};

}  // namespace kvarbunya
