/*
 * Works out in pixels where the window's parts go and turns the mouse on the scroll bars into
 * scroll events. LayOutWindow takes the end line off the bottom first, then the bars, then the
 * margin, and fits as many whole cells as it can into what remains; the error box is laid out
 * within the resulting view. BarMouse remembers between calls only the drag that a press on a
 * thumb began, and Motion follows it through PositionAt.
 */
#include "hosts/window/layout.h"

#include <algorithm>

#include "console/console_window.h"

namespace kvarbunya {

namespace {

constexpr int kBufferRows = ConsoleWindow::kRows;
constexpr int kBufferColumns = ConsoleWindow::kColumns;

BarLayout LayOutBar(bool vertical, PixelRect rect) {
  BarLayout bar{vertical, rect, 0};
  // Arrows need a track at least as long as one of them: a bar 16 thick has them from a length of
  // 48, and a shorter one has none.
  if (bar.Length() >= 3 * bar.Thickness()) bar.arrow = bar.Thickness();
  return bar;
}

}  // namespace

// Half a cell on each side, rounded down: a 9 by 18 cell gives 4 and 9.
PixelSize MarginOf(PixelSize cell) { return {std::max(cell.width, 1) / 2, std::max(cell.height, 1) / 2}; }

int EndLineHeight(PixelSize cell) {
  const int high = std::max(cell.height, 1);
  return high + high / 2;
}

// The reverse of LayOutWindow: given this size, with the same positive cell, bar and end line, it
// finds room for exactly the whole buffer.
PixelSize WholeBufferSize(PixelSize cell, int bar, EndLine end) {
  const PixelSize margin = MarginOf(cell);
  return {kBufferColumns * cell.width + 2 * margin.width + bar,
          kBufferRows * cell.height + 2 * margin.height + bar +
              (end == EndLine::kShown ? EndLineHeight(cell) : 0)};
}

WindowLayout LayOutWindow(PixelSize size, PixelSize cell, int bar, EndLine end) {
  WindowLayout layout;
  layout.cell = {std::max(cell.width, 1), std::max(cell.height, 1)};
  const int width = std::max(size.width, 1);
  // The end line along the bottom, leaving a pixel at least for the rest.
  const int whole_height = std::max(size.height, 1);
  // With cells 18 high the line wants 27 pixels; in a window 20 high it gets 19, which leaves one
  // for the view.
  const int end_height = end == EndLine::kShown ? std::min(EndLineHeight(layout.cell), whole_height - 1) : 0;
  const int height = whole_height - end_height;
  if (end_height > 0) layout.end_line = {0, height, width, end_height};
  // A bar wider than the window would give the view a negative size.
  bar = std::clamp(bar, 0, std::min(width, height));
  layout.view = {0, 0, width - bar, height - bar};
  const PixelSize margin = MarginOf(layout.cell);
  const int room_wide = layout.view.width - 2 * margin.width;
  const int room_high = layout.view.height - 2 * margin.height;
  // At least one column and one row even where the room is nothing or negative, so the text may be
  // larger than the view in a tiny window.
  layout.view_columns = std::clamp(room_wide / layout.cell.width, 1, kBufferColumns);
  layout.view_rows = std::clamp(room_high / layout.cell.height, 1, kBufferRows);
  const int text_wide = layout.view_columns * layout.cell.width;
  const int text_high = layout.view_rows * layout.cell.height;
  // The margin; where the whole buffer fits that way, the middle of the room left.
  const int spare_wide = layout.view_columns == kBufferColumns ? std::max(room_wide - text_wide, 0) : 0;
  // While part of the buffer is hidden, the pixels short of a whole row stay below the text, so it
  // does not shift about as the window is resized.
  const int spare_high = layout.view_rows == kBufferRows ? std::max(room_high - text_high, 0) : 0;
  layout.text = {margin.width + spare_wide / 2, margin.height + spare_high / 2, text_wide, text_high};
  layout.vertical = LayOutBar(true, {width - bar, 0, bar, height - bar});
  layout.horizontal = LayOutBar(false, {0, height - bar, width - bar, bar});
  layout.corner = {width - bar, height - bar, bar, bar};
  return layout;
}

// Turns the thumb's start on the track into the first visible row or column, rounded to the
// nearest. With a track of 100 and a thumb of 20, 80 pixels are free; for 300 rows with 25 visible
// the range is 275, so a start of 40 gives (40 * 275 + 40) / 80 = 138.
int PositionAt(int track, int min_length, int total, int visible, int start) {
  const Thumb thumb = ThumbOf(track, total, visible, 0, min_length);
  const int range = total - std::clamp(visible, 1, std::max(total, 1));
  const int free = track - thumb.length;
  // Everything is visible, or the thumb fills the track; this also keeps the division below from
  // dividing by zero.
  if (range <= 0 || free <= 0) return 0;
  start = std::clamp(start, 0, free);
  return std::clamp((start * range + free / 2) / free, 0, range);
}

// Any press ends the drag before it, and only one on a thumb begins another.
std::vector<HostEvent> BarMouse::Press(const WindowLayout& layout, const ViewState& view, int x, int y) {
  drag_.reset();
  if (layout.vertical.Contains(x, y)) {
    const BarLayout& bar = layout.vertical;
    const int along = bar.Along(x, y);
    const BarPart part = PartOfBar(bar.Shape(), along, view.total_rows, view.rows, view.top);
    if (part == BarPart::kThumb) {
      // The grab is how far into the thumb the mouse took hold: pressed at 50, with the track from
      // 16 and the thumb 30 along it, it is 4. Without it the thumb would jump to put its start
      // under the mouse.
      drag_ = Drag{true, along - bar.TrackStart() - ThumbOf(bar, view.total_rows, view.rows, view.top).start};
    }
    return BarPressEvents(BarAxis::kRows, part, view.rows);
  } else if (layout.horizontal.Contains(x, y)) {
    const BarLayout& bar = layout.horizontal;
    const int along = bar.Along(x, y);
    const BarPart part = PartOfBar(bar.Shape(), along, view.total_columns, view.columns, view.left);
    if (part == BarPart::kThumb) {
      drag_ = Drag{
          false, along - bar.TrackStart() - ThumbOf(bar, view.total_columns, view.columns, view.left).start};
    }
    return BarPressEvents(BarAxis::kColumns, part, view.columns);
  }
  return {};
}

// The position is not tested against the bar, so a drag goes on when the mouse strays off it;
// PositionAt holds the result within the range.
std::vector<HostEvent> BarMouse::Motion(const WindowLayout& layout, const ViewState& view, int x, int y) {
  std::vector<HostEvent> events;
  if (!drag_) return events;
  const BarLayout& bar = drag_->vertical ? layout.vertical : layout.horizontal;
  const int total = drag_->vertical ? view.total_rows : view.total_columns;
  const int visible = drag_->vertical ? view.rows : view.columns;
  const int start = bar.Along(x, y) - bar.TrackStart() - drag_->grab;
  const int target = PositionAt(bar.TrackLength(), bar.Thickness() / 2, total, visible, start);
  if (drag_->vertical) {
    // Moves are relative to `view`, so it has to be the view as it now stands, with earlier moves
    // already made.
    AddMoves(events, BarAxis::kRows, target - view.top);
  } else {
    AddMoves(events, BarAxis::kColumns, target - view.left);
  }
  return events;
}

ErrorBoxRects LayOutErrorBox(const WindowLayout& layout, int message_length) {
  const PixelSize cell = layout.cell;
  const PixelRect& view = layout.view;
  // Two cells around the stop sign and the message (a cell between them), room for a
  // caption and a button, the whole within the view wherever it can be.
  const int sign = 2 * cell.height;
  // The sign's width in whole cells, rounded up, and one cell of gap: with 9 by 18 cells the sign
  // is 36 wide, so 4 + 1 = 5.
  const int sign_cells = (sign + cell.width - 1) / cell.width + 1;
  const int columns = std::max(message_length, 20) + 4 + sign_cells;
  // A message of 30 characters wants 30 + 4 + 5 = 39 columns, 351 pixels at 9 each; a narrower
  // view cuts that down, though never below one cell.
  const int width = std::min(columns * cell.width, std::max(view.width - cell.width, cell.width));
  const int height = std::min(7 * cell.height, std::max(view.height, cell.height));
  ErrorBoxRects box;
  box.box = {view.x + (view.width - width) / 2, view.y + (view.height - height) / 2, width, height};
  box.caption = {box.box.x, box.box.y, width, cell.height + cell.height / 2};
  const int message_y = box.caption.y + box.caption.height + cell.height;
  // The sign only where the box has room for it and twenty cells of message besides,
  // and the height for two rows around the message's.
  const bool signed_box = width >= (24 + sign_cells) * cell.width && height >= 7 * cell.height;
  const int message_x = box.box.x + 2 * cell.width + (signed_box ? sign_cells * cell.width : 0);
  // Centred on the message's row: with cells 18 high it begins 9 pixels above the row and ends 9
  // below.
  if (signed_box) box.icon = {box.box.x + 2 * cell.width, message_y + cell.height / 2 - sign / 2, sign, sign};
  // In a box too narrow for its side margins the width comes to 0, not less.
  box.message = {message_x, message_y, std::max(box.box.x + width - 2 * cell.width - message_x, 0),
                 cell.height};
  const int button_width = std::min(8 * cell.width, width);
  const int button_height = cell.height + cell.height / 2;
  box.button = {box.box.x + (width - button_width) / 2, box.box.y + height - button_height - cell.height / 2,
                button_width, button_height};
  return box;
}

std::vector<HostEvent> WheelEvents(int dx, int dy, bool shift) {
  std::vector<HostEvent> events;
  // SDL counts a turn away from the user as positive, so with Shift that turn scrolls left. A
  // wheel that already reports a sideways turn is left as it is.
  if (shift && dx == 0) std::swap(dx, dy), dx = -dx;
  AddMoves(events, BarAxis::kRows, -dy * kWheelLines);
  AddMoves(events, BarAxis::kColumns, dx * kWheelLines);
  return events;
}

}  // namespace kvarbunya
