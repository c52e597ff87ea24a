/*
 * Maps pixels to cells of the frame's text and works on selections made of such cells. CellAt adds
 * the view's corner to the cell under the pointer, so its results count from the frame's start,
 * not the view's. Carried moves a selection to the next frame's rows, and SelectedText reads it
 * out of the frame it belongs to. ClickKeys and ChoiceUnder answer only while the frame waits.
 */
#include "hosts/win32_window/pointer.h"

#include <algorithm>
#include <cstdlib>

#include "console/cp1251.h"

namespace kvarbunya::win32_window {

namespace {

// A pixel's cell along one axis, counted from the text's start, within 0 .. count - 1.
int CellAlong(int pixel, int start, int size, int count) {
  // Before the start the division would go negative. With start 4, size 8 and count 61, pixel 20
  // is cell 2 and pixel 600 is held at 60.
  if (pixel < start) return 0;
  return std::min((pixel - start) / std::max(size, 1), std::max(count, 1) - 1);
}

}  // namespace

TextCell CellAt(const TextLayout& layout, const Frame& frame, ViewCorner corner, int x, int y) {
  // Counts only rows that hold text: with 50 rows, top 45 and room for 20, five are shown, and a
  // pointer below them gets row 49.
  const int shown = std::clamp(frame.TextRows() - corner.top, 1, std::max(layout.rows, 1));
  const int row = corner.top + CellAlong(y, layout.text.y, layout.cell.height, shown);
  const int column = corner.left + CellAlong(x, layout.text.x, layout.cell.width, layout.columns);
  return {std::clamp(row, 0, std::max(frame.TextRows() - 1, 0)), column};
}

std::optional<Selection> Carried(const Selection& selection, const FrameChange& change, int text_rows) {
  if (change.afresh || text_rows <= 0) return std::nullopt;
  const auto carry = [&](TextCell cell) {
    cell.row -= change.text_shift;
    if (cell.row < 0) return TextCell{0, 0};
    if (cell.row >= text_rows) return TextCell{text_rows - 1, cell.column};
    return cell;
  };
  // Both tests come before carry, which would otherwise squeeze a selection wholly out of the text
  // into its first or last row.
  if (selection.Last().row - change.text_shift < 0) return std::nullopt;
  if (selection.First().row - change.text_shift >= text_rows) return std::nullopt;
  return Selection{carry(selection.anchor), carry(selection.end)};
}

std::string SelectedText(const Selection& selection, const Frame& frame) {
  const TextCell first = selection.First();
  const TextCell last = selection.Last();
  std::string text;
  for (int row = std::max(first.row, 0); row <= last.row && row < frame.TextRows(); ++row) {
    const std::string_view line = frame.Text(row);
    const std::size_t from = row == first.row ? std::size_t(std::max(first.column, 0)) : 0;
    const std::size_t to = row == last.row ? std::size_t(std::max(last.column + 1, 0)) : line.size();
    // A selection may start past a short row's end, where substr would throw. The min keeps the
    // unsigned length from wrapping.
    std::string part = from < line.size() ? std::string(line.substr(from, to - std::min(from, to))) : "";
    // For a row of blanks the search gives npos, and npos + 1 is 0, so the whole part goes.
    part.erase(part.find_last_not_of(' ') + 1);
    if (row != first.row) text += frame.text[std::size_t(row)].opens_paragraph ? '\n' : ' ';
    text += part;
  }
  return Cp1251ToUtf8(text);
}

bool IsDrag(int dx, int dy, PixelSize threshold) {
  // The system's rectangle is centred on the press, hence half of it each way: at 4, a move of 3
  // pixels is a drag and 2 is not.
  return std::abs(dx) > threshold.width / 2 || std::abs(dy) > threshold.height / 2;
}

const Choice* ChoiceUnder(const Frame& frame, int row) {
  if (frame.state != FrameState::kWaiting) return nullptr;
  return frame.ChoiceAt(row);
}

std::string ClickKeys(const Frame& frame, int row) {
  if (frame.state != FrameState::kWaiting) return {};
  switch (frame.hint) {
    case WaitHint::kPause: return std::string(1, static_cast<char>(kKeyEnter));
    case WaitHint::kRestart: return {};  // a click is no answer to "again, or Escape?"
    case WaitHint::kMenu:
    case WaitHint::kNumber: break;
  }
  const Choice* choice = frame.ChoiceAt(row);
  return choice != nullptr ? choice->keys : std::string();
}

}  // namespace kvarbunya::win32_window
