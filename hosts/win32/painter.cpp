#include "hosts/win32/painter.h"

#include <algorithm>

#include "console/console_window.h"
#include "hosts/win32/text.h"

namespace kvarbunya::win32 {

namespace {
constexpr int kRows = ConsoleWindow::kRows;
constexpr int kColumns = ConsoleWindow::kColumns;
}  // namespace

std::optional<Placement> Painter::Measure() {
  const std::optional<ConsoleGeometry> geometry = screen_.Geometry();
  if (!geometry) return std::nullopt;
  const Placement placement = PlaceText(*geometry, kRows, kColumns);
  if (!measured_ || placement != placement_) whole_ = true;
  geometry_ = *geometry;
  placement_ = placement;
  measured_ = true;
  return placement;
}

bool Painter::WriteRows(const Frame& frame, int text_row, int text_column, int first, int last, int columns,
                        int left, int top) {
  cells_.assign(std::size_t(last - first + 1) * std::size_t(columns), Cell{});
  for (int row = first; row <= last; ++row) {
    const int at = text_row + row;
    if (at < 0 || at >= frame.TextRows()) continue;  // a blank row below the text
    const std::string_view text = frame.Text(at);
    Cell* out = cells_.data() + std::size_t(row - first) * std::size_t(columns);
    for (int column = 0; column < columns && text_column + column < int(text.size()); ++column) {
      out[column].character =
          Cp1251ToUtf16(static_cast<unsigned char>(text[std::size_t(text_column + column)]));
    }
  }
  return screen_.Write(cells_, columns, left, top + first);
}

bool Painter::Paint(const Frame& frame, const FrameChange& change) {
  if (!Measure()) return false;
  const Placement& at = placement_;
  const bool whole = whole_ || change.afresh;
  // The rows painted are numbered from 0; `is_new` says which the console does not show
  // as they are now. The band from the first of them to the last is written.
  int first = -1;
  int last = -1;
  const auto band = [&](int rows, auto is_new) {
    for (int row = 0; row < rows; ++row) {
      if (!whole && !is_new(row)) continue;
      if (first < 0) first = row;
      last = row;
    }
  };
  bool caret = false;
  int caret_column = 0;
  int caret_row = 0;
  if (at.whole_buffer) {
    // The buffer's rows where they are, the text's row for row; where the text moved up,
    // every row shows another line.
    band(kRows, [&](int row) {
      return change.text_shift != 0 || row >= int(change.text_rows.size()) ||
             change.text_rows[std::size_t(row)];
    });
    if (last >= 0 && !WriteRows(frame, 0, 0, first, last, kColumns, 0, 0)) return false;
    // The console window is the view, placed as far as the buffer lets it.
    const int left =
        std::clamp(frame.left, 0, std::max(0, geometry_.buffer_columns - geometry_.window_columns));
    const int top = std::clamp(frame.top, 0, std::max(0, geometry_.buffer_rows - geometry_.window_rows));
    if (left != geometry_.window_left || top != geometry_.window_top) {
      screen_.MoveWindow(left, top, geometry_.window_columns, geometry_.window_rows);
    }
    caret_column = frame.cursor_column;
    caret_row = frame.cursor_row;
    caret = caret_row >= top && caret_row < top + geometry_.window_rows && caret_column >= left &&
            caret_column < left + geometry_.window_columns;
  } else {
    // The view's rows where the console window shows them; where the view moved, every
    // row shows another.
    band(at.view_rows, [&](int row) {
      return change.view_shift != 0 || row >= int(change.view_rows.size()) ||
             change.view_rows[std::size_t(row)];
    });
    if (last >= 0 &&
        !WriteRows(frame, frame.top, frame.left, first, last, at.view_columns, at.left, at.top)) {
      return false;
    }
    const int row = frame.cursor_row - frame.top;
    const int column = frame.cursor_column - frame.left;
    caret = row >= 0 && row < std::min(at.view_rows, frame.rows) && column >= 0 &&
            column < std::min(at.view_columns, frame.columns);
    caret_column = at.left + column;
    caret_row = at.top + row;
  }
  whole_ = false;
  screen_.ShowCaret(caret && frame.state == FrameState::kWaiting, caret_column, caret_row);
  if (change.title || whole) screen_.SetTitle(frame.title);
  return true;
}

}  // namespace kvarbunya::win32
