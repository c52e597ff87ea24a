// Where the terminal console puts the frame, the view, the scroll bars, the labels and
// the error box, and what the mouse does on them.
#include "hosts/terminal/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_window.h"

namespace kvarbunya {
namespace {

constexpr int kRows = ConsoleWindow::kRows;
constexpr int kColumns = ConsoleWindow::kColumns;

TEST(TerminalLayout, FrameViewAndBarsForATerminalSize) {
  struct Case {
    int rows, columns;
    bool framed;
    int top, left, height, width;
    int view_rows, view_columns;
    bool vertical, horizontal, narrow;
  };
  const Case cases[] = {
      // rows cols framed top left  h    w   view     bars   narrow
      {24, 80, true, 0, 0, 24, 80, 21, 77, true, true, true},
      {42, 119, true, 0, 0, 42, 119, 40, 117, false, false, false},      // just fits
      {50, 200, true, 4, 40, 42, 119, 40, 117, false, false, false},     // stands in the middle
      {42, 118, true, 0, 0, 42, 118, 39, 115, true, true, true},         // one column short: both bars
      {30, 120, true, 0, 0, 30, 120, 28, 117, true, false, false},       // the vertical bar still fits
      {30, 119, true, 0, 0, 30, 119, 27, 116, true, true, true},         // it does not
      {4, 12, true, 0, 0, 4, 12, 1, 9, true, true, true},                // the smallest frame
      {3, 80, false, 0, 0, 3, 80, 3, 80, false, false, true},            // too low for a frame
      {24, 11, false, 0, 0, 24, 11, 24, 11, false, false, true},         // too narrow for one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.columns));
    const FrameLayout l = LayOutFrame(c.rows, c.columns);
    EXPECT_EQ(l.framed, c.framed);
    EXPECT_EQ((std::vector<int>{l.top, l.left, l.height, l.width}),
              (std::vector<int>{c.top, c.left, c.height, c.width}));
    EXPECT_EQ(l.view_rows, c.view_rows);
    EXPECT_EQ(l.view_columns, c.view_columns);
    EXPECT_EQ(l.vertical.shown, c.vertical);
    EXPECT_EQ(l.horizontal.shown, c.horizontal);
    EXPECT_EQ(l.narrow, c.narrow);
  }
  // What it takes to show every column: the frame, and a vertical bar where rows are short.
  EXPECT_EQ(LayOutFrame(24, 80).needed_columns, 120);
  EXPECT_EQ(LayOutFrame(42, 80).needed_columns, 119);
}

// Every size, from none at all to larger than the buffer: everything stays on the
// terminal, nothing overlaps, and a bar is there exactly where the view falls short.
TEST(TerminalLayout, EverySizeFitsWithoutOverlap) {
  for (int rows = 0; rows <= 50; ++rows) {
    for (int columns = 0; columns <= 130; ++columns) {
      SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns));
      const FrameLayout l = LayOutFrame(rows, columns);
      const int terminal_rows = std::max(rows, 1);
      const int terminal_columns = std::max(columns, 1);
      std::vector<std::string> owner(std::size_t(terminal_rows), std::string(std::size_t(terminal_columns), '.'));
      bool clash = false;
      auto claim = [&](int row, int column, char who) {
        ASSERT_GE(row, 0);
        ASSERT_LT(row, terminal_rows);
        ASSERT_GE(column, 0);
        ASSERT_LT(column, terminal_columns);
        char& cell = owner[std::size_t(row)][std::size_t(column)];
        if (cell != '.') clash = true;
        cell = who;
      };
      ASSERT_GE(l.view_rows, 1);
      ASSERT_GE(l.view_columns, 1);
      ASSERT_LE(l.view_rows, kRows);
      ASSERT_LE(l.view_columns, kColumns);
      for (int r = 0; r < l.view_rows; ++r) {
        for (int c = 0; c < l.view_columns; ++c) claim(l.view_row + r, l.view_column + c, 'v');
      }
      for (int i = 0; i < l.vertical.length; ++i) claim(l.vertical.row + i, l.vertical.column, '|');
      for (int i = 0; i < l.horizontal.length; ++i) claim(l.horizontal.row, l.horizontal.column + i, '-');
      if (l.framed) {
        for (int c = l.left; c <= l.Right(); ++c) {
          claim(l.top, c, 'f');
          claim(l.Bottom(), c, 'f');
        }
        for (int r = l.top + 1; r < l.Bottom(); ++r) {
          claim(r, l.left, 'f');
          claim(r, l.Right(), 'f');
        }
        EXPECT_GT(l.close_column, l.left);
        EXPECT_LT(l.close_column + 2, l.Right());
      }
      EXPECT_FALSE(clash);
      EXPECT_EQ(l.vertical.shown, l.framed && l.view_rows < kRows);
      EXPECT_EQ(l.horizontal.shown, l.framed && l.view_columns < kColumns);
      EXPECT_EQ(l.narrow, l.view_columns < kColumns);
      if (l.vertical.shown) {
        EXPECT_EQ(l.vertical.length, l.view_rows);
      }
      if (l.horizontal.shown) {
        EXPECT_EQ(l.horizontal.length, l.view_columns);
      }
      // The view is as large as the terminal allows.
      if (l.framed) {
        EXPECT_EQ(l.view_rows, std::min(kRows, terminal_rows - 2 - (l.horizontal.shown ? 1 : 0)));
        EXPECT_EQ(l.view_columns, std::min(kColumns, terminal_columns - 2 - (l.vertical.shown ? 1 : 0)));
      }
    }
  }
}

TEST(TerminalLayout, TheThumbShowsWhereTheViewIs) {
  struct Case {
    int track, total, visible, position;
    int start, length;
  };
  const Case cases[] = {
      {19, 40, 21, 0, 0, 10},   // at the top
      {19, 40, 21, 19, 9, 10},  // at the bottom: the end of the track exactly
      {19, 40, 21, 1, 1, 10},   // one line down is off the top
      {19, 40, 21, 18, 8, 10},  // one line up is off the bottom
      {19, 40, 21, 10, 5, 10},
      {5, 40, 40, 0, 0, 5},     // everything shows
      {3, 117, 1, 116, 2, 1},   // a thumb is at least a cell
      {0, 40, 21, 3, 0, 0},     // no track
  };
  for (const Case& c : cases) {
    const Thumb thumb = ThumbOf(c.track, c.total, c.visible, c.position);
    EXPECT_EQ((std::vector<int>{thumb.start, thumb.length}), (std::vector<int>{c.start, c.length}))
        << c.track << " " << c.total << " " << c.visible << " " << c.position;
  }
  // Down the whole range, the thumb moves one way only and stays on the track.
  for (const int track : {1, 2, 7, 19, 38}) {
    int last = 0;
    for (int position = 0; position <= 40 - 21; ++position) {
      const Thumb thumb = ThumbOf(track, 40, 21, position);
      EXPECT_GE(thumb.start, last);
      EXPECT_LE(thumb.start + thumb.length, track);
      last = thumb.start;
    }
  }
}

TEST(TerminalLayout, LabelsOnTheFrame) {
  const std::wstring title = L"Кварбуня. Версия 1.5";
  {
    const FrameLayout l = LayOutFrame(24, 80);
    const FrameLabels labels = LabelFrame(l, title);
    ASSERT_TRUE(labels.title && labels.hint && labels.notice);
    EXPECT_EQ(labels.title->text, L" " + title + L" ");
    EXPECT_EQ(labels.title->column, (80 - 22) / 2);  // in the middle
    EXPECT_EQ(labels.hint->text, L" F10 — закрыть ");
    EXPECT_EQ(labels.notice->text, L" Окно уже текста: нужно 120 колонок ");
    EXPECT_EQ(labels.notice->column + int(labels.notice->text.size()), l.Right() - 1);
  }
  EXPECT_FALSE(LabelFrame(LayOutFrame(42, 119), title).notice);  // the text fits
  EXPECT_FALSE(LabelFrame(LayOutFrame(3, 80), title).hint);       // no frame to put it on
  // On every width a frame has, the labels keep to their rows, off the corners, the close
  // box and each other; how to close the window is always there.
  for (int columns = 12; columns <= 130; ++columns) {
    SCOPED_TRACE(columns);
    const FrameLayout l = LayOutFrame(24, columns);
    const FrameLabels labels = LabelFrame(l, title);
    ASSERT_TRUE(labels.hint);
    if (labels.title) {
      EXPECT_GT(labels.title->column, l.left + 1);
      EXPECT_LT(labels.title->column + int(labels.title->text.size()), l.close_column);
    }
    EXPECT_GT(labels.hint->column, l.left);
    int end = labels.hint->column + int(labels.hint->text.size());
    EXPECT_LT(end, l.Right());
    if (labels.notice) {
      EXPECT_GT(labels.notice->column, end);
      EXPECT_LT(labels.notice->column + int(labels.notice->text.size()), l.Right());
    }
  }
  const FrameLabels narrow = LabelFrame(LayOutFrame(24, 16), title);
  EXPECT_EQ(narrow.hint->text, L" F10 ");
  EXPECT_EQ(narrow.title->text, L" Кварбу… ");
}

std::vector<std::string> Names(const std::vector<HostEvent>& events) {
  std::vector<std::string> names;
  for (const HostEvent& event : events) {
    switch (event.type) {
      case HostEvent::Type::kClose: names.push_back("close"); break;
      case HostEvent::Type::kScroll: names.push_back("scroll " + std::to_string(int(event.scroll))); break;
      default: names.push_back("other"); break;
    }
  }
  return names;
}

TEST(TerminalLayout, MouseOnTheFrame) {
  using Kind = MouseAction::Kind;
  const FrameLayout l = LayOutFrame(24, 80);  // view 21 x 77 at 1,1; bars at column 78 and row 22
  const auto line_up = "scroll " + std::to_string(int(ScrollCommand::kLineUp));
  const auto line_down = "scroll " + std::to_string(int(ScrollCommand::kLineDown));
  const auto page_up = "scroll " + std::to_string(int(ScrollCommand::kPageUp));
  const auto page_down = "scroll " + std::to_string(int(ScrollCommand::kPageDown));
  const auto left = "scroll " + std::to_string(int(ScrollCommand::kColumnLeft));
  const auto right = "scroll " + std::to_string(int(ScrollCommand::kColumnRight));
  struct Case {
    const char* what;
    MouseAction action;
    int view_top;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"the close box", {Kind::kPress, false, 0, 76}, 0, {"close"}},
      {"its last cell", {Kind::kPress, false, 0, 78}, 0, {"close"}},
      {"the title bar beside it", {Kind::kPress, false, 0, 75}, 0, {}},
      {"the corner", {Kind::kPress, false, 0, 79}, 0, {}},
      {"the text", {Kind::kPress, false, 5, 5}, 0, {}},
      {"the wheel", {Kind::kWheelUp, false, 5, 5}, 0, {line_up, line_up, line_up}},
      {"the wheel with Shift", {Kind::kWheelDown, true, 5, 5}, 0, {right, right, right}},
      {"the up arrow", {Kind::kPress, false, 1, 78}, 0, {line_up}},
      {"the down arrow", {Kind::kPress, false, 21, 78}, 0, {line_down}},
      {"the track below the thumb", {Kind::kPress, false, 20, 78}, 0, {page_down}},
      {"the thumb", {Kind::kPress, false, 2, 78}, 0, {}},
      {"the track above the thumb", {Kind::kPress, false, 2, 78}, 19, {page_up}},
      {"the left arrow", {Kind::kPress, false, 22, 1}, 0, {left}},
      {"the right arrow", {Kind::kPress, false, 22, 77}, 0, {right}},
      {"where the bars meet", {Kind::kPress, false, 22, 78}, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Names(MouseEvents(l, c.view_top, 0, c.action)), c.events) << c.what;
  }
  // A sideways page is as many columns as the view shows.
  EXPECT_EQ(MouseEvents(l, 0, 0, {Kind::kPress, false, 22, 76}).size(), std::size_t(l.view_columns));
}

TEST(TerminalLayout, TheErrorBox) {
  const std::wstring message = L"Runtime error 106 at 0002:0001.";
  const ErrorBoxLayout box = LayOutErrorBox(24, 80, message);
  EXPECT_EQ(box.lines, std::vector<std::wstring>{message});
  EXPECT_EQ((std::vector<int>{box.top, box.left, box.height, box.width}), (std::vector<int>{9, 21, 6, 37}));
  EXPECT_TRUE(box.OnButton(box.button_row, box.button_column));
  EXPECT_TRUE(box.OnButton(box.button_row, box.button_column + 5));
  EXPECT_FALSE(box.OnButton(box.button_row, box.button_column + 6));
  EXPECT_FALSE(box.OnButton(box.button_row - 1, box.button_column));
  // On a narrow terminal the message wraps between words.
  const ErrorBoxLayout narrow = LayOutErrorBox(24, 25, message);
  EXPECT_EQ(narrow.lines, (std::vector<std::wstring>{L"Runtime error 106", L"at 0002:0001."}));
  // Whatever the size, the box and its button stay on the terminal.
  for (int rows = 1; rows <= 30; ++rows) {
    for (int columns = 1; columns <= 90; ++columns) {
      const ErrorBoxLayout b = LayOutErrorBox(rows, columns, message);
      EXPECT_GE(b.top, 0);
      EXPECT_GE(b.left, 0);
      EXPECT_LE(b.top + b.height, rows);
      EXPECT_LE(b.left + b.width, columns);
      EXPECT_GE(b.button_row, 0);
      EXPECT_LE(b.button_column + b.button_width, columns);
      for (const std::wstring& line : b.lines) EXPECT_LE(int(line.size()), std::max(1, columns - 6));
    }
  }
}

}  // namespace
}  // namespace kvarbunya
