// Where the window puts its text, in the pixels of its client area (the native scroll
// bars lie outside it), and at what size of font. Pure: sizes in, sizes and cells out.
//
//   ┌────────────────────────────────────────┐
//   │ Первая строка текста                   │   the text keeps a margin of half a
//   │ Вторая строка, длиннее первой ...      │   cell; where the whole buffer fits with
//   │                                        │   room to spare, it stands in the middle
//   ├────────────────────────────────────────┤
//   │ Игра окончена. Чтобы закрыть окно, ... │   the end line, once the game is over
//   └────────────────────────────────────────┘
//
// The font: the largest that shows the whole 117 x 40 buffer in the window, so that it
// follows the window when the player resizes it or goes full screen, but never smaller
// than a readable size (10 points at the screen's density); where 117 columns do not
// fit at that size, the host is narrower than the buffer and the text flows to its
// width (console/presenter.h). The zoom keys move from there, a step at a time.
#pragma once

#include <functional>
#include <string_view>

namespace kvarbunya::win32_window {

struct PixelSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The font's em in points: the size the window opens at where the screen has room for
// the whole buffer in it, and the least it chooses by itself.
inline constexpr int kOpeningPoints = 12;
inline constexpr int kReadablePoints = 10;
// Pixels of `points` on a screen of `dpi` dots per inch.
int PointsToPixels(int points, int dpi);

// The zoom's steps either way from the chosen size; each is an eighth larger than the
// one below, so six steps double the font.
inline constexpr int kZoomOutSteps = 6;
inline constexpr int kZoomInSteps = 12;
// The em in pixels below which no text is drawn, and above which none is.
inline constexpr int kSmallestFontPixels = 6;
inline constexpr int kLargestFontPixels = 400;
// `steps` within the zoom's range.
int ClampZoom(int steps);
// The em at zoom `steps` from `base`, within the smallest and largest.
int ZoomedPixels(int base, int steps);

// Whether the finished state's line shows along the bottom.
enum class EndLine { kHidden, kShown };

struct TextLayout {
  PixelSize cell;
  PixelRect text;  // the view's cells: the first at its corner
  int rows = 1;    // the view's size in whole cells: the host's size the console is told
  int columns = 1;
  PixelRect end_line;  // empty while it is hidden

  // The corner of the view's cell `row`, `column`.
  int CellX(int column) const { return text.x + column * cell.width; }
  int CellY(int row) const { return text.y + row * cell.height; }
};

// The margin between the client area's edges and the text: half a cell each way.
PixelSize MarginOf(PixelSize cell);
// How high the end line is for cells of `cell`.
int EndLineHeight(PixelSize cell);
// The client size that shows the whole buffer, its margin and the end line if shown.
PixelSize WholeBufferSize(PixelSize cell, EndLine end);
// The layout of a client area of `client` with cells of `cell`.
TextLayout LayOutText(PixelSize client, PixelSize cell, EndLine end);

// The largest em from `smallest` to `largest` at which the whole buffer shows in
// `client`, where `cell_at` gives the font's cell at an em (growing with it); `smallest`
// where none does.
int FittingPixels(PixelSize client, EndLine end, int smallest, int largest,
                  const std::function<PixelSize(int)>& cell_at);

}  // namespace kvarbunya::win32_window
