#include "hosts/terminal/reflow.h"

#include <algorithm>
#include <string>

namespace kvarbunya {

std::vector<WrappedPiece> WrapRow(std::string_view text, int width) {
  width = std::max(width, 1);
  std::vector<WrappedPiece> pieces;
  int start = 0;
  const int end = int(text.size());
  while (end - start > width) {
    // The last space that leaves the piece no longer than the view: it may stand just
    // past the piece's end.
    int cut = -1;
    for (int at = start + width; at > start; --at) {
      if (text[std::size_t(at)] == ' ') {
        cut = at;
        break;
      }
    }
    int length = width;  // no space: the word is cut
    int next = start + width;
    if (cut > start) {
      length = cut - start;
      while (length > 0 && text[std::size_t(start + length - 1)] == ' ') --length;
      next = cut;
      while (next < end && text[std::size_t(next)] == ' ') ++next;
      if (length == 0) {  // only spaces before it: cut the row as it stands instead
        length = width;
        next = start + width;
      }
    }
    pieces.push_back({start, length});
    start = next;
  }
  if (start < end || pieces.empty()) pieces.push_back({start, end - start});
  return pieces;
}

WrappedText::WrappedText(const ConsoleWindow& window, int width) {
  width = std::max(width, 1);
  first_.reserve(ConsoleWindow::kRows);
  for (int row = 0; row < ConsoleWindow::kRows; ++row) {
    first_.push_back(Rows());
    const std::string text = window.RowText(row);
    std::vector<WrappedPiece> pieces = WrapRow(text, width);
    if (row == window.CursorRow()) {
      // The cursor stands in the piece that starts at or before it; past the end of
      // the row's last piece, on as many rows more as it takes.
      const int column = window.CursorColumn();
      std::size_t piece = 0;
      while (piece + 1 < pieces.size() && pieces[piece + 1].start <= column) ++piece;
      int offset = column - pieces[piece].start;
      if (piece + 1 < pieces.size()) {
        offset = std::min(offset, width - 1);  // among the spaces a row was broken at
      } else {
        while (offset >= width) {
          pieces.push_back({pieces.back().start + width, 0});
          offset -= width;
          ++piece;
        }
      }
      cursor_row_ = Rows() + int(piece);
      cursor_column_ = offset;
    }
    for (const WrappedPiece& piece : pieces) rows_.push_back({row, piece});
  }
}

void WrappedView::StartAt(int buffer_row) {
  anchor_row_ = std::clamp(buffer_row, 0, ConsoleWindow::kRows - 1);
  anchor_offset_ = 0;
  follow_ = true;
}

void WrappedView::StandAt(const WrappedText& text, int top) {
  top = std::clamp(top, 0, std::max(0, text.Rows() - 1));
  anchor_row_ = text.At(top).buffer_row;
  anchor_offset_ = top - text.FirstOf(anchor_row_);
}

void WrappedView::Settle(const WrappedText& text, int view_rows, std::uint64_t scrolled_rows) {
  // The buffer moved its rows up: the text at the top moved with them.
  if (scrolled_rows != scrolled_rows_) {
    const std::uint64_t moved = scrolled_rows - scrolled_rows_;
    scrolled_rows_ = scrolled_rows;
    if (moved > std::uint64_t(anchor_row_)) {
      anchor_row_ = 0;
      anchor_offset_ = 0;
    } else {
      anchor_row_ -= int(moved);
    }
  }
  const int rows_of_anchor =
      (anchor_row_ + 1 < ConsoleWindow::kRows ? text.FirstOf(anchor_row_ + 1) : text.Rows()) -
      text.FirstOf(anchor_row_);
  int top = text.FirstOf(anchor_row_) + std::min(anchor_offset_, rows_of_anchor - 1);
  view_rows = std::max(view_rows, 1);
  if (follow_) {
    follow_ = false;
    if (text.CursorRow() < top) top = text.CursorRow();
    if (text.CursorRow() >= top + view_rows) top = text.CursorRow() - view_rows + 1;
  }
  StandAt(text, std::clamp(top, 0, std::max(0, text.Rows() - view_rows)));
}

void WrappedView::Scroll(ScrollCommand command, const WrappedText& text, int view_rows,
                         std::uint64_t scrolled_rows) {
  Settle(text, view_rows, scrolled_rows);
  int top = text.FirstOf(anchor_row_) + anchor_offset_;
  switch (command) {
    case ScrollCommand::kLineUp: --top; break;
    case ScrollCommand::kLineDown: ++top; break;
    case ScrollCommand::kPageUp: top -= view_rows; break;
    case ScrollCommand::kPageDown: top += view_rows; break;
    case ScrollCommand::kTop: top = 0; break;
    case ScrollCommand::kBottom: top = text.Rows(); break;
    case ScrollCommand::kColumnLeft:  // every column shows already
    case ScrollCommand::kColumnRight: return;
  }
  StandAt(text, std::clamp(top, 0, std::max(0, text.Rows() - view_rows)));
}

int WrappedView::Top(const WrappedText& text, int view_rows, std::uint64_t scrolled_rows) {
  Settle(text, view_rows, scrolled_rows);
  return text.FirstOf(anchor_row_) + anchor_offset_;
}

}  // namespace kvarbunya
