/*
 * Turns a client size and a font's cell size into the place of the text and the end line.
 * FittingPixels tries font sizes against WholeBufferSize to find the base size, ZoomedPixels moves
 * it by the zoom, and LayOutText then places the cells of the font so chosen. MarginOf and
 * EndLineHeight serve both the fitting and the layout, so the two agree on what fits.
 */
#include "hosts/win32_window/layout.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "console/console_window.h"

namespace kvarbunya::win32_window {

namespace {

constexpr int kBufferRows = ConsoleWindow::kRows;
constexpr int kBufferColumns = ConsoleWindow::kColumns;

}  // namespace

// A point is 1/72 inch: 12 points at 96 dpi are 16 pixels, and 10 points are 13.33, rounded to 13.
int PointsToPixels(int points, int dpi) { return int(std::lround(double(points) * double(dpi) / 72.0)); }

int ClampZoom(int steps) { return std::clamp(steps, -kZoomOutSteps, kZoomInSteps); }

// From a base of 16, one step up gives 18, six up give 32 and six down give 8.
int ZoomedPixels(int base, int steps) {
  steps = ClampZoom(steps);
  int pixels = int(std::lround(double(base) * std::pow(1.125, steps)));
  // Every step changes the size, also where an eighth of it is less than a pixel.
  if (steps > 0) pixels = std::max(pixels, base + steps);
  if (steps < 0) pixels = std::min(pixels, base + steps);
  // The limits win over the step rule: base 10 at -6 comes to 4 and is raised to 6, so steps near
  // a limit may change nothing.
  return std::clamp(pixels, kSmallestFontPixels, kLargestFontPixels);
}

PixelSize MarginOf(PixelSize cell) { return {std::max(cell.width, 1) / 2, std::max(cell.height, 1) / 2}; }

int EndLineHeight(PixelSize cell) { return std::max(cell.height, 1) * 3 / 2; }

// With 8 x 16 cells and 117 x 40 of them: 936 + 8 by 640 + 16, so 944 x 656, and 680 high with the
// end line's 24.
PixelSize WholeBufferSize(PixelSize cell, EndLine end) {
  const PixelSize margin = MarginOf(cell);
  return {kBufferColumns * cell.width + 2 * margin.width,
          kBufferRows * cell.height + 2 * margin.height + (end == EndLine::kShown ? EndLineHeight(cell) : 0)};
}

TextLayout LayOutText(PixelSize client, PixelSize cell, EndLine end) {
  TextLayout layout;
  layout.cell = {std::max(cell.width, 1), std::max(cell.height, 1)};
  const int width = std::max(client.width, 1);
  const int height = std::max(client.height, 1);
  const int end_height = end == EndLine::kShown ? std::min(EndLineHeight(layout.cell), height) : 0;
  if (end_height > 0) layout.end_line = {0, height - end_height, width, end_height};
  const PixelSize margin = MarginOf(layout.cell);
  const int room_wide = width - 2 * margin.width;
  const int room_high = height - end_height - 2 * margin.height;
  // The room can be negative in a tiny window; one row and one column are the least the layout
  // reports.
  layout.columns = std::max(room_wide / layout.cell.width, 1);
  layout.rows = std::max(room_high / layout.cell.height, 1);
  // As wide as the buffer or wider, the buffer's rows show as they are: where the whole
  // of it fits, it stands in the middle of the room.
  const bool whole_width = layout.columns >= kBufferColumns;
  // Rows stop at the buffer's count only at full width. Narrower text is flowed anew and may need
  // more rows than the buffer has, so it takes all the height.
  const bool whole_height = whole_width && layout.rows >= kBufferRows;
  const int shown_columns = whole_width ? kBufferColumns : layout.columns;
  const int shown_rows = whole_height ? kBufferRows : layout.rows;
  const int spare_wide = whole_width ? std::max(room_wide - shown_columns * layout.cell.width, 0) : 0;
  const int spare_high = whole_height ? std::max(room_high - shown_rows * layout.cell.height, 0) : 0;
  // A 1000 x 700 client with 8 x 16 cells and no end line has room for 124 x 42 cells. The text
  // rectangle covers 117 x 40 of them, and the spare 56 and 44 pixels put its corner at (32, 30).
  // `columns` and `rows` stay 124 and 42.
  layout.text = {margin.width + spare_wide / 2, margin.height + spare_high / 2,
                 shown_columns * layout.cell.width, shown_rows * layout.cell.height};
  return layout;
}

int FittingPixels(PixelSize client, EndLine end, int smallest, int largest,
                  const std::function<PixelSize(int)>& cell_at) {
  const auto fits = [&](int pixels) {
    const PixelSize whole = WholeBufferSize(cell_at(pixels), end);
    return whole.width <= client.width && whole.height <= client.height;
  };
  if (largest <= smallest || !fits(smallest)) return smallest;
  // The largest that fits, between one that does and one past it.
  int low = smallest;
  // Bisection: `low` always fits and `high` is taken not to, which holds only if cells grow with
  // the em. largest + 1 is never measured. From 13 to 400 the first try is 207.
  int high = largest + 1;
  while (high - low > 1) {
    const int middle = low + (high - low) / 2;
    (fits(middle) ? low : high) = middle;
  }
  return low;
}

}  // namespace kvarbunya::win32_window
