// Where the window puts things, in the pixels it draws (the drawable: on a high-density
// screen more than the window's size in points): the view onto the 117 x 40 screen
// buffer, cell by cell in the font's cell size, and the two scroll bars along the right
// and bottom edges, with the corner between them. And what the mouse does on the bars.
// Pure: sizes and positions in, rectangles and events out.
//
//   ┌──────────────────────────────────────┬──┐
//   │Первая строка текста                  │▲ │
//   │Вторая строка, длиннее первой ...     │██│  the thumb: what the view shows
//   │                                      │  │
//   │                                      │▼ │
//   ├──────────────────────────────────────┼──┤
//   │◄ ████████████████████              ► │  │  the corner
//   └──────────────────────────────────────┴──┘
//
// Once the game is over, a line along the window's bottom, below the bars, says so and
// how to close the window (end_line.h); the rest is laid out above it.
//
// Both bars are always there, as a console window's are: when the view holds the whole
// buffer their thumbs fill the tracks. The text keeps a margin of half a cell from the
// view's edges; the view shows as many whole cells as fit inside it, and the part of a
// cell the edge cuts through is drawn too, cut. Where the whole buffer fits with room to
// spare (a window made larger, full screen), the text stands in the middle.
#pragma once

#include <optional>
#include <vector>

#include "console/host.h"
#include "console/scroll_bar.h"

namespace kvarbunya {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  bool operator==(const PixelRect&) const = default;
};

// The scroll bars' thickness in points; the window multiplies it by its pixel density.
inline constexpr int kBarThicknessPoints = 16;

struct BarLayout {
  bool vertical = true;
  PixelRect rect;
  // How long each arrow button is along the bar: the bar's thickness, or 0 where the
  // bar is too short for two arrows and a track.
  int arrow = 0;

  int Length() const { return vertical ? rect.height : rect.width; }
  int Thickness() const { return vertical ? rect.width : rect.height; }
  int TrackStart() const { return arrow; }
  int TrackLength() const { return Length() - 2 * arrow; }
  // A point's distance along the bar from its start.
  int Along(int x, int y) const { return vertical ? y - rect.y : x - rect.x; }
  bool Contains(int x, int y) const { return rect.Contains(x, y); }
  // The bar along its length; the thumb is at least half the bar's thickness long.
  BarShape Shape() const { return {Length(), arrow, Thickness() / 2}; }
};

struct WindowLayout {
  PixelSize cell;
  PixelRect view;     // where text shows: everything left of and above the bars
  PixelRect text;     // the view's whole cells, the first of them at its corner
  int view_rows = 1;  // whole cells in the view, at most the buffer's
  int view_columns = 1;
  BarLayout vertical;
  BarLayout horizontal;
  PixelRect corner;
  PixelRect end_line;  // along the bottom once the game is over; empty before
};

// Whether the window shows the end line: once the game is over.
enum class EndLine { kNone, kShown };
// The end line's height: a cell and a half, as the error box's caption.
int EndLineHeight(PixelSize cell);

// The margin between the view's edges and the text: half a cell each way.
PixelSize MarginOf(PixelSize cell);
// The drawable size that shows the whole buffer, its margin and both bars (and the end
// line below them, where it shows).
PixelSize WholeBufferSize(PixelSize cell, int bar, EndLine end = EndLine::kNone);
// The layout of a drawable of `size`, with cells of `cell` and bars `bar` pixels thick.
WindowLayout LayOutWindow(PixelSize size, PixelSize cell, int bar, EndLine end = EndLine::kNone);

// The position whose thumb starts nearest to `start`, within 0 .. total - visible:
// where dragging the thumb to `start` takes the view.
int PositionAt(int track, int min_length, int total, int visible, int start);

// The thumb of a bar laid out for `total`, `visible` and `position`.
inline Thumb ThumbOf(const BarLayout& bar, int total, int visible, int position) {
  return ThumbOf(bar.Shape(), total, visible, position);
}

// What the view shows now, as the frame has it, of how many rows and columns of text.
struct ViewState {
  int top = 0;
  int left = 0;
  int rows = 1;
  int columns = 1;
  int total_rows = 40;  // the buffer's, where the text is not flowed
  int total_columns = 117;
};

// The mouse on the scroll bars: a press scrolls as every host's bar does
// (console/scroll_bar.h); a press on the thumb starts a drag that moves the view with the
// pointer until the button is let go. Events are scroll commands.
class BarMouse {
 public:
  std::vector<HostEvent> Press(const WindowLayout& layout, const ViewState& view, int x, int y);
  std::vector<HostEvent> Motion(const WindowLayout& layout, const ViewState& view, int x, int y);
  void Release() { drag_.reset(); }
  bool Dragging() const { return drag_.has_value(); }
  bool Dragging(bool vertical) const { return drag_ && drag_->vertical == vertical; }

 private:
  struct Drag {
    bool vertical = true;
    int grab = 0;  // where along the thumb it was taken
  };
  std::optional<Drag> drag_;
};

// The run-time error's box, drawn over the text in the middle of the view: a caption
// bar, a stop sign beside the message, and one OK button, all in the console's cells.
struct ErrorBoxRects {
  PixelRect box;
  PixelRect caption;  // the bar along its top
  PixelRect icon;     // the stop sign's square, two rows high; empty in a box too narrow
  PixelRect message;  // where the message's one line starts; cut where it is longer
  PixelRect button;
};
ErrorBoxRects LayOutErrorBox(const WindowLayout& layout, int message_length);

// The wheel: three lines a notch, up for a positive `dy`; sideways for `dx` (right when
// positive) or, with Shift held, for `dy`.
std::vector<HostEvent> WheelEvents(int dx, int dy, bool shift);

}  // namespace kvarbunya
