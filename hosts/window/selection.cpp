/*
 * Turns mouse pixels into buffer cells, and a pair of such cells into text to copy; between the
 * two, a selection is shifted as the buffer scrolls, so its rows stay absolute ones.
 */
#include "hosts/window/selection.h"

#include <algorithm>

#include "console/console_window.h"

namespace kvarbunya {

namespace {

// A pixel's cell along one axis, from the text's start, within 0 .. count - 1.
int CellAlong(int pixel, int start, int size, int count) {
  if (pixel < start) return 0;
  return std::min((pixel - start) / size, count - 1);
}

}  // namespace

CellPosition CellAt(const WindowLayout& layout, const ViewState& view, int x, int y) {
  const int row = CellAlong(y, layout.text.y, layout.cell.height, std::max(view.rows, 1));
  const int column = CellAlong(x, layout.text.x, layout.cell.width, std::max(view.columns, 1));
  // A view taller than the text can give a row past the end; the inner max keeps clamp's upper
  // bound from falling below 0.
  return {std::clamp(view.top + row, 0, std::max(view.total_rows, 1) - 1),
          std::clamp(view.left + column, 0, std::max(view.total_columns, 1) - 1)};
}

std::optional<Selection> Scrolled(const Selection& selection, int rows) {
  const auto up = [rows](CellPosition cell) {
    cell.row -= rows;
    return cell.row < 0 ? CellPosition{0, 0} : cell;
  };
  // Rows 2 to 5 moved up 3 become {0, 0} to row 2; moved up 6, nothing is left.
  if (selection.Last().row - rows < 0) return std::nullopt;
  return Selection{up(selection.anchor), up(selection.end)};
}

std::string SelectedText(const Selection& selection, const std::function<std::string(int)>& row_text) {
  const CellPosition first = selection.First();
  const CellPosition last = selection.Last();
  std::string text;
  for (int row = first.row; row <= last.row; ++row) {
    const std::string line = row_text(row);
    const int from = row == first.row ? first.column : 0;
    const int to = row == last.row ? last.column + 1 : ConsoleWindow::kColumns;
    // substr throws when it starts past the end, and a row may come shorter than the selection's
    // column.
    std::string part = from < int(line.size()) ? line.substr(std::size_t(from), std::size_t(to - from)) : "";
    // On an all-blank part npos + 1 wraps to 0, so everything is erased.
    part.erase(part.find_last_not_of(' ') + 1);
    if (row != first.row) text += '\n';
    text += part;
  }
  return text;
}

}  // namespace kvarbunya
