// Where the window puts the text and the scroll bars, and what the mouse does on them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_window.h"
#include "hosts/window/layout.h"

namespace kvarbunya {
namespace {

constexpr int kRows = ConsoleWindow::kRows;
constexpr int kColumns = ConsoleWindow::kColumns;
constexpr PixelSize kCell{10, 19};
constexpr int kBar = 16;
constexpr PixelSize kMargin{5, 9};  // half a cell
// A drawable with room for 20 rows and 58 columns of text.
constexpr PixelSize kSmall{kBar + 2 * kMargin.width + 58 * 10, kBar + 2 * kMargin.height + 19 * 20};

std::vector<HostEvent> Times(int n, ScrollCommand command) {
  return std::vector<HostEvent>(std::size_t(n), HostEvent::Scroll(command));
}

TEST(WindowLayout, TheWholeBufferAndBothBars) {
  const PixelSize whole = WholeBufferSize(kCell, kBar);
  const int wide = kColumns * 10 + 2 * kMargin.width;
  const int high = kRows * 19 + 2 * kMargin.height;
  EXPECT_EQ(whole, (PixelSize{wide + kBar, high + kBar}));
  const WindowLayout l = LayOutWindow(whole, kCell, kBar);
  EXPECT_EQ(l.view_rows, kRows);
  EXPECT_EQ(l.view_columns, kColumns);
  EXPECT_EQ(l.view, (PixelRect{0, 0, wide, high}));
  EXPECT_EQ(l.text, (PixelRect{kMargin.width, kMargin.height, kColumns * 10, kRows * 19}));
  EXPECT_EQ(l.vertical.rect, (PixelRect{wide, 0, kBar, high}));
  EXPECT_EQ(l.horizontal.rect, (PixelRect{0, high, wide, kBar}));
  EXPECT_EQ(l.corner, (PixelRect{wide, high, kBar, kBar}));
  EXPECT_EQ(l.vertical.arrow, kBar);
  EXPECT_EQ(l.horizontal.arrow, kBar);
}

TEST(WindowLayout, TheViewHoldsTheWholeCellsThatFit) {
  struct Case {
    int width, height;
    int rows, columns;
  };
  const Case cases[] = {
      {800, 600, (600 - kBar - 18) / 19, (800 - kBar - 10) / 10},
      {kColumns * 10 + 10 + kBar - 1, kRows * 19 + 18 + kBar - 1, kRows - 1,
       kColumns - 1},                 // a pixel short of each
      {3000, 2000, kRows, kColumns},  // larger than the buffer: the rest is paper
      {kBar + 5, kBar + 5, 1, 1},     // less than a cell: still one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const WindowLayout l = LayOutWindow({c.width, c.height}, kCell, kBar);
    EXPECT_EQ(l.view_rows, c.rows);
    EXPECT_EQ(l.view_columns, c.columns);
  }
}

// Once the game is over, the end line takes a cell and a half along the bottom, below
// the bars; the whole buffer's size with it still shows every row and column.
TEST(WindowLayout, TheEndLineAlongTheBottom) {
  constexpr int kEndLine = 19 + 9;
  EXPECT_EQ(EndLineHeight(kCell), kEndLine);
  const PixelSize whole = WholeBufferSize(kCell, kBar, EndLine::kShown);
  EXPECT_EQ(whole,
            (PixelSize{WholeBufferSize(kCell, kBar).width, WholeBufferSize(kCell, kBar).height + kEndLine}));
  const WindowLayout l = LayOutWindow(whole, kCell, kBar, EndLine::kShown);
  EXPECT_EQ(l.view_rows, kRows);
  EXPECT_EQ(l.view_columns, kColumns);
  EXPECT_EQ(l.end_line, (PixelRect{0, whole.height - kEndLine, whole.width, kEndLine}));
  EXPECT_EQ(l.horizontal.rect.y + kBar, l.end_line.y);
  EXPECT_EQ(l.corner.y + kBar, l.end_line.y);
  // The same size without it: the text stands in the middle of the room it leaves.
  EXPECT_TRUE(LayOutWindow(whole, kCell, kBar).end_line == PixelRect{});
  EXPECT_EQ(LayOutWindow(whole, kCell, kBar).text.y, kMargin.height + kEndLine / 2);
  // In a window lower than a row, the end line leaves the rest a pixel.
  const WindowLayout low = LayOutWindow({300, 10}, kCell, kBar, EndLine::kShown);
  EXPECT_EQ(low.end_line, (PixelRect{0, 1, 300, 9}));
  EXPECT_EQ(low.view.height + low.horizontal.rect.height, 1);
}

// Every size, from nothing to larger than the buffer, with the end line and without: the
// parts tile the drawable.
TEST(WindowLayout, EverySizeIsTiledByViewBarsAndCorner) {
  for (const EndLine end : {EndLine::kNone, EndLine::kShown}) {
    for (int width = 0; width <= 200; width += 7) {
      for (int height = 0; height <= 120; height += 5) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) +
                     (end == EndLine::kShown ? ", ended" : ""));
        const WindowLayout l = LayOutWindow({width, height}, kCell, kBar, end);
        const int w = std::max(width, 1);
        const int h = std::max(height, 1);
        EXPECT_EQ(l.view.width + l.vertical.rect.width, w);
        EXPECT_EQ(l.view.height + l.horizontal.rect.height + l.end_line.height, h);
        EXPECT_EQ(l.end_line.height > 0, end == EndLine::kShown && h > 1);
        if (l.end_line.height > 0) {
          EXPECT_EQ(l.end_line.y, l.horizontal.rect.y + l.horizontal.rect.height);
          EXPECT_EQ(l.end_line.width, w);
        }
        EXPECT_EQ(l.vertical.rect.x, l.view.width);
        EXPECT_EQ(l.horizontal.rect.y, l.view.height);
        EXPECT_GE(l.view_rows, 1);
        EXPECT_GE(l.view_columns, 1);
        // Arrows only where there is room for two and a track.
        EXPECT_GE(l.vertical.TrackLength(), l.vertical.arrow > 0 ? l.vertical.arrow : 0);
        EXPECT_GE(l.horizontal.TrackLength(), 0);
      }
    }
  }
}

// The text keeps its margin in a small window, and stands in the middle of a large one
// (a window made larger, full screen): never outside the view, never cut where it fits.
TEST(WindowLayout, TheTextHasAMarginAndStandsInTheMiddle) {
  struct Case {
    const char* what;
    PixelSize size;
    PixelRect text;
  };
  const Case cases[] = {
      {"small", kSmall, {5, 9, 580, 380}},
      {"small, with pixels to spare", {kSmall.width + 7, kSmall.height + 11}, {5, 9, 580, 380}},
      {"the whole buffer", WholeBufferSize(kCell, kBar), {5, 9, 1170, 760}},
      {"a full screen", {1920, 1080}, {(1920 - kBar - 1170) / 2, (1080 - kBar - 760) / 2, 1170, 760}},
      {"wide and low", {3000, 400}, {(3000 - kBar - 1170) / 2, 9, 1170, 19 * 19}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WindowLayout l = LayOutWindow(c.size, kCell, kBar);
    EXPECT_EQ(l.text, c.text);
    EXPECT_LE(l.text.x + l.text.width, l.view.width - kMargin.width);
    EXPECT_LE(l.text.y + l.text.height, l.view.height - kMargin.height);
  }
}

// The error box stands in the middle of the view, its button inside it, whatever the
// window's size.
TEST(WindowLayout, TheErrorBoxIsInsideTheView) {
  for (const PixelSize size :
       {kSmall, WholeBufferSize(kCell, kBar), PixelSize{1920, 1080}, PixelSize{200, 150}}) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    const WindowLayout l = LayOutWindow(size, kCell, kBar);
    const ErrorBoxRects box = LayOutErrorBox(l, 31);
    EXPECT_GE(box.box.x, l.view.x);
    EXPECT_GE(box.box.y, l.view.y);
    EXPECT_LE(box.box.x + box.box.width, l.view.x + l.view.width);
    EXPECT_LE(box.box.y + box.box.height, l.view.y + l.view.height);
    EXPECT_NEAR(box.box.x + box.box.width / 2, l.view.width / 2, 1);
    const PixelRect& ok = box.button;
    EXPECT_TRUE(box.box.Contains(ok.x, ok.y) && box.box.Contains(ok.x + ok.width - 1, ok.y + ok.height - 1));
    EXPECT_GE(ok.y, box.message.y + box.message.height);
    // The stop sign: a square two rows high beside the message, level with it, clear of
    // the caption and the button; the message a cell after it, and whole.
    const PixelRect& sign = box.icon;
    if (size.width < 400) {
      EXPECT_EQ(sign, PixelRect{});  // no room: the message alone
      continue;
    }
    EXPECT_EQ(sign.width, 2 * kCell.height);
    EXPECT_EQ(sign.height, sign.width);
    EXPECT_EQ(sign.x, box.box.x + 2 * kCell.width);
    EXPECT_EQ(sign.y + sign.height / 2, box.message.y + box.message.height / 2);
    EXPECT_GE(sign.y, box.caption.y + box.caption.height);
    EXPECT_LE(sign.y + sign.height, ok.y);
    EXPECT_GE(box.message.x, sign.x + sign.width + kCell.width);
    EXPECT_GE(box.message.width, 31 * kCell.width);
    EXPECT_LE(box.message.x + box.message.width, box.box.x + box.box.width - 2 * kCell.width);
  }
}

TEST(WindowLayout, TheThumbShowsTheView) {
  struct Case {
    int track, min_length, total, visible, position;
    Thumb thumb;
  };
  const Case cases[] = {
      {100, 8, 40, 40, 0, {0, 100}},   // all of it shows: the thumb fills the track
      {100, 8, 40, 20, 0, {0, 50}},    // the top half
      {100, 8, 40, 20, 20, {50, 50}},  // the bottom half: the far end exactly
      {100, 8, 40, 20, 10, {25, 50}},
      {100, 8, 40, 20, 1, {3, 50}},    // in between
      {100, 8, 40, 20, 19, {48, 50}},  // ... stays off both ends
      {100, 30, 40, 2, 0, {0, 30}},    // a few lines of many: never shorter than the least
      {100, 30, 40, 2, 38, {70, 30}},
      {10, 30, 40, 2, 38, {0, 10}},  // the least is more than the track: the track
      {0, 8, 40, 20, 5, {0, 0}},     // no track at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.track) + " " + std::to_string(c.visible) + "/" + std::to_string(c.total) +
                 " at " + std::to_string(c.position));
    EXPECT_EQ(ThumbOf(c.track, c.total, c.visible, c.position, c.min_length), c.thumb);
  }
}

// Dragging the thumb to where a position puts it comes back to that position.
TEST(WindowLayout, DraggingTheThumbToAPositionsPlaceGivesThatPosition) {
  for (const int track : {40, 97, 300, 741}) {
    for (const int visible : {1, 7, 20, 39}) {
      for (int position = 0; position <= kRows - visible; ++position) {
        SCOPED_TRACE(std::to_string(track) + " " + std::to_string(visible) + " " + std::to_string(position));
        const Thumb thumb = ThumbOf(track, kRows, visible, position, 8);
        if (track - thumb.length < kRows - visible) continue;  // fewer places than positions
        EXPECT_EQ(PositionAt(track, 8, kRows, visible, thumb.start), position);
      }
    }
  }
  // Beyond either end, the end.
  EXPECT_EQ(PositionAt(100, 8, kRows, 20, -50), 0);
  EXPECT_EQ(PositionAt(100, 8, kRows, 20, 500), 20);
  EXPECT_EQ(PositionAt(100, 8, kRows, 40, 30), 0);  // nothing to scroll
}

TEST(WindowLayout, PartsOfABar) {
  const WindowLayout l =
      LayOutWindow({600, 16 + 19 * 20}, kCell, kBar);  // a bar of 380 pixels, 20 rows shown
  const BarLayout& bar = l.vertical;
  ASSERT_EQ(bar.Length(), 380);
  // The view at row 10 of 0..20: the thumb is half the track (348), from 174 on.
  const Thumb thumb = ThumbOf(bar, kRows, 20, 10);
  ASSERT_EQ(thumb, (Thumb{87, 174}));
  struct Case {
    int along;
    BarPart part;
  };
  const Case cases[] = {
      {0, BarPart::kBackArrow},
      {15, BarPart::kBackArrow},
      {16, BarPart::kBackTrack},
      {16 + 86, BarPart::kBackTrack},
      {16 + 87, BarPart::kThumb},
      {16 + 87 + 173, BarPart::kThumb},
      {16 + 87 + 174, BarPart::kForwardTrack},
      {363, BarPart::kForwardTrack},
      {364, BarPart::kForwardArrow},
      {379, BarPart::kForwardArrow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.along);
    EXPECT_EQ(PartOfBar(bar.Shape(), c.along, kRows, 20, 10), c.part);
  }
}

TEST(WindowLayout, PressingOnTheBars) {
  const WindowLayout l = LayOutWindow(kSmall, kCell, kBar);
  const ViewState view{10, 20, l.view_rows, l.view_columns};  // 20 rows, 58 columns
  const int vx = l.vertical.rect.x + 8;
  const int hy = l.horizontal.rect.y + 8;
  struct Case {
    const char* what;
    int x, y;
    std::vector<HostEvent> events;
  };
  const Case cases[] = {
      {"the up arrow", vx, 3, Times(1, ScrollCommand::kLineUp)},
      {"the down arrow", vx, l.vertical.rect.height - 3, Times(1, ScrollCommand::kLineDown)},
      {"the track above the thumb", vx, 40, Times(1, ScrollCommand::kPageUp)},
      {"the track below the thumb", vx, 350, Times(1, ScrollCommand::kPageDown)},
      {"the left arrow", 3, hy, Times(1, ScrollCommand::kColumnLeft)},
      {"the right arrow", l.horizontal.rect.width - 3, hy, Times(1, ScrollCommand::kColumnRight)},
      {"the track left of the thumb", 20, hy, Times(58, ScrollCommand::kColumnLeft)},
      {"the track right of the thumb", l.horizontal.rect.width - 20, hy,
       Times(58, ScrollCommand::kColumnRight)},
      {"the text", 100, 100, {}},
      {"the corner", l.corner.x + 2, l.corner.y + 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BarMouse mouse;
    EXPECT_EQ(mouse.Press(l, view, c.x, c.y), c.events);
    EXPECT_FALSE(mouse.Dragging());
  }
}

TEST(WindowLayout, DraggingAThumbMovesTheViewWithThePointer) {
  const WindowLayout l = LayOutWindow(kSmall, kCell, kBar);
  ViewState view{0, 0, l.view_rows, l.view_columns};
  ASSERT_EQ(view.rows, 20);
  const int row_ten = ThumbOf(l.vertical, kRows, 20, 10).start;
  BarMouse mouse;
  const int x = l.vertical.rect.x + 8;
  // Taken 10 pixels into the thumb, at the top.
  EXPECT_TRUE(mouse.Press(l, view, x, 16 + 10).empty());
  ASSERT_TRUE(mouse.Dragging(true));
  EXPECT_FALSE(mouse.Dragging(false));
  // Down to the bottom and beyond: the last position, 20, and no further.
  EXPECT_EQ(mouse.Motion(l, view, x, 1000), Times(20, ScrollCommand::kLineDown));
  view.top = 20;
  EXPECT_TRUE(mouse.Motion(l, view, x, 2000).empty());
  // Back to where the thumb for row 10 starts, held where it was taken.
  EXPECT_EQ(mouse.Motion(l, view, x, 16 + row_ten + 10), Times(10, ScrollCommand::kLineUp));
  view.top = 10;
  // Sideways motion while holding the vertical thumb does not move it.
  EXPECT_TRUE(mouse.Motion(l, view, 0, 16 + row_ten + 10).empty());
  mouse.Release();
  EXPECT_FALSE(mouse.Dragging());
  EXPECT_TRUE(mouse.Motion(l, view, x, 1000).empty());

  // The horizontal thumb, right to the end: 117 - 58 columns.
  const int y = l.horizontal.rect.y + 8;
  view = {0, 0, l.view_rows, l.view_columns};
  EXPECT_TRUE(mouse.Press(l, view, 16 + 1, y).empty());
  ASSERT_TRUE(mouse.Dragging(false));
  EXPECT_EQ(mouse.Motion(l, view, 5000, y), Times(kColumns - 58, ScrollCommand::kColumnRight));
}

TEST(WindowLayout, TheWheel) {
  struct Case {
    int dx, dy;
    bool shift;
    std::vector<HostEvent> events;
  };
  const Case cases[] = {
      {0, 1, false, Times(3, ScrollCommand::kLineUp)},
      {0, -2, false, Times(6, ScrollCommand::kLineDown)},
      {0, 1, true, Times(3, ScrollCommand::kColumnLeft)},
      {0, -1, true, Times(3, ScrollCommand::kColumnRight)},
      {1, 0, false, Times(3, ScrollCommand::kColumnRight)},
      {-1, 0, true, Times(3, ScrollCommand::kColumnLeft)},
      {0, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) + (c.shift ? " shift" : ""));
    EXPECT_EQ(WheelEvents(c.dx, c.dy, c.shift), c.events);
  }
}

}  // namespace
}  // namespace kvarbunya
