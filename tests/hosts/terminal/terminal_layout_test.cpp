// Where the terminal console puts the frame, the view, the scroll bars, the labels and
// the error box, and what the mouse does on them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_window.h"
#include "hosts/terminal/layout.h"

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
    bool bar, narrow;
  };
  const Case cases[] = {
      // rows cols framed top left  h    w   view      bar  narrow
      {24, 80, true, 0, 0, 24, 80, 22, 77, true, true},
      {42, 119, true, 0, 0, 42, 119, 40, 117, false, false},   // just fits
      {50, 200, true, 4, 40, 42, 119, 40, 117, false, false},  // stands in the middle
      {42, 118, true, 0, 0, 42, 118, 40, 115, true, true},     // one column short: wrapped, with a bar
      {30, 120, true, 0, 0, 30, 120, 28, 117, true, false},    // the bar still fits beside the buffer
      {30, 119, true, 0, 0, 30, 119, 28, 116, true, true},     // it does not
      {4, 12, true, 0, 0, 4, 12, 2, 9, true, true},            // the smallest frame
      {3, 80, false, 0, 0, 3, 80, 3, 80, false, true},         // too low for a frame
      {24, 11, false, 0, 0, 24, 11, 24, 11, false, true},      // too narrow for one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.columns));
    const FrameLayout l = LayOutFrame(c.rows, c.columns);
    EXPECT_EQ(l.framed, c.framed);
    EXPECT_EQ((std::vector<int>{l.top, l.left, l.height, l.width}),
              (std::vector<int>{c.top, c.left, c.height, c.width}));
    EXPECT_EQ(l.view_rows, c.view_rows);
    EXPECT_EQ(l.view_columns, c.view_columns);
    EXPECT_EQ(l.vertical.shown, c.bar);
    EXPECT_EQ(l.narrow, c.narrow);
  }
}

// Every size, from none at all to larger than the buffer: everything stays on the
// terminal, nothing overlaps, and the bar is there exactly where the view may fall short.
TEST(TerminalLayout, EverySizeFitsWithoutOverlap) {
  for (int rows = 0; rows <= 50; ++rows) {
    for (int columns = 0; columns <= 130; ++columns) {
      SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns));
      const FrameLayout l = LayOutFrame(rows, columns);
      const int terminal_rows = std::max(rows, 1);
      const int terminal_columns = std::max(columns, 1);
      std::vector<std::string> owner(std::size_t(terminal_rows),
                                     std::string(std::size_t(terminal_columns), '.'));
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
      // The window is told the view's size: its frame flows exactly where the layout says.
      EXPECT_EQ(l.narrow, l.view_columns < kColumns);
      for (int r = 0; r < l.view_rows; ++r) {
        for (int c = 0; c < l.view_columns; ++c) claim(l.view_row + r, l.view_column + c, 'v');
      }
      for (int i = 0; i < l.vertical.length; ++i) claim(l.vertical.row + i, l.vertical.column, '|');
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
      // Wrapped lines may need the bar whatever the rows.
      EXPECT_EQ(l.vertical.shown, l.framed && (l.view_rows < kRows || l.narrow));
      EXPECT_EQ(l.narrow, l.view_columns < kColumns);
      if (l.vertical.shown) {
        EXPECT_EQ(l.vertical.length, l.view_rows);
      }
      // The view is as large as the terminal allows.
      if (l.framed) {
        EXPECT_EQ(l.view_rows, std::min(kRows, terminal_rows - 2));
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
      {19, 40, 21, 0, 0, 10},                         // at the top
      {19, 40, 21, 19, 9, 10},                        // at the bottom: the end of the track exactly
      {19, 40, 21, 1, 1, 10},                         // one line down is off the top
      {19, 40, 21, 18, 8, 10},                        // one line up is off the bottom
      {19, 40, 21, 10, 5, 10}, {5, 40, 40, 0, 0, 5},  // everything shows
      {3, 117, 1, 116, 2, 1},                         // a thumb is at least a cell
      {0, 40, 21, 3, 0, 0},                           // no track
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
    EXPECT_EQ(labels.hint->text, L" F10, F12 — закрыть ");
    EXPECT_EQ(labels.notice->text, L" Строки перенесены по ширине окна ");
    EXPECT_EQ(labels.notice->column + int(labels.notice->text.size()), l.Right() - 1);
    // Once the game is over, the keys that close it then.
    EXPECT_EQ(LabelFrame(l, title, CloseKeys::kFinished).hint->text, L" Esc, q, F10 — закрыть ");
  }
  EXPECT_FALSE(LabelFrame(LayOutFrame(42, 119), title).notice);  // the text fits
  EXPECT_FALSE(LabelFrame(LayOutFrame(3, 80), title).hint);      // no frame to put it on
  // On every width a frame has, the labels keep to their rows, off the corners, the close
  // box and each other; how to close the window is always there.
  for (int columns = 12; columns <= 130; ++columns) {
    for (const CloseKeys keys : {CloseKeys::kPlaying, CloseKeys::kFinished}) {
      SCOPED_TRACE(columns);
      const FrameLayout l = LayOutFrame(24, columns);
      const FrameLabels labels = LabelFrame(l, title, keys);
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
      if (!l.narrow) {
        EXPECT_FALSE(labels.notice);
      } else if (columns >= 60) {
        EXPECT_TRUE(labels.notice);  // room for it at every common width
      }
    }
  }
  const FrameLabels narrow = LabelFrame(LayOutFrame(24, 16), title);
  EXPECT_EQ(narrow.hint->text, L" F10, F12 ");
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
  const FrameLayout l = LayOutFrame(24, 80);  // view 22 x 77 at 1,1; the bar at column 78
  const auto line_up = "scroll " + std::to_string(int(ScrollCommand::kLineUp));
  const auto line_down = "scroll " + std::to_string(int(ScrollCommand::kLineDown));
  const auto page_up = "scroll " + std::to_string(int(ScrollCommand::kPageUp));
  const auto page_down = "scroll " + std::to_string(int(ScrollCommand::kPageDown));
  const auto right = "scroll " + std::to_string(int(ScrollCommand::kColumnRight));
  struct Case {
    const char* what;
    MouseAction action;
    ViewPosition view;
    std::vector<std::string> events;
  };
  const ViewPosition top{kRows, 0};
  const Case cases[] = {
      {"the close box", {Kind::kPress, false, 0, 76}, top, {"close"}},
      {"its last cell", {Kind::kPress, false, 0, 78}, top, {"close"}},
      {"the title bar beside it", {Kind::kPress, false, 0, 75}, top, {}},
      {"the corner", {Kind::kPress, false, 0, 79}, top, {}},
      {"the text", {Kind::kPress, false, 5, 5}, top, {}},
      {"the wheel", {Kind::kWheelUp, false, 5, 5}, top, {line_up, line_up, line_up}},
      {"the wheel with Shift", {Kind::kWheelDown, true, 5, 5}, top, {right, right, right}},
      {"the up arrow", {Kind::kPress, false, 1, 78}, top, {line_up}},
      {"the down arrow", {Kind::kPress, false, 22, 78}, top, {line_down}},
      {"the track below the thumb", {Kind::kPress, false, 21, 78}, top, {page_down}},
      {"the thumb", {Kind::kPress, false, 2, 78}, top, {}},
      {"the track above the thumb", {Kind::kPress, false, 2, 78}, {kRows, 18}, {page_up}},
      // Wrapped lines make more rows than the buffer's: the thumb is shorter for them.
      {"below a thumb for wrapped rows", {Kind::kPress, false, 10, 78}, {80, 0}, {page_down}},
      {"the bottom row of the frame", {Kind::kPress, false, 23, 78}, top, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Names(MouseEvents(l, c.view, c.action)), c.events) << c.what;
  }
  // The same row is the thumb while the rows are the buffer's.
  EXPECT_EQ(Names(MouseEvents(l, top, {Kind::kPress, false, 10, 78})), std::vector<std::string>{});
}

// The keys of key events, as text ("\b" a Backspace).
std::string KeysOf(const std::vector<HostEvent>& events) {
  std::string keys;
  for (const HostEvent& event : events) {
    keys += event.type == HostEvent::Type::kKey ? static_cast<char>(event.key) : '?';
  }
  return keys;
}

TEST(TerminalLayout, APressOnAnOptionTypesItsKeys) {
  using Kind = MouseAction::Kind;
  const FrameLayout l = LayOutFrame(24, 80);  // view 22 x 77 at 1,1
  Frame menu;
  menu.state = FrameState::kWaiting;
  menu.hint = WaitHint::kMenu;
  menu.top = 10;  // the view starts at the text's row 10
  menu.choices = {{12, 1, "1"}, {13, 2, "2"}};
  Frame number = menu;
  number.hint = WaitHint::kNumber;
  number.choices = {{12, 1, "13\r"}};
  Frame pause = menu;
  pause.hint = WaitHint::kPause;
  pause.choices.clear();
  Frame finished = menu;
  finished.state = FrameState::kFinished;
  struct Case {
    const char* what;
    const Frame& frame;
    MouseAction action;
    std::string keys;
  };
  const Case cases[] = {
      {"the first option", menu, {Kind::kPress, false, 3, 4}, "1"},
      {"the second's first row", menu, {Kind::kPress, false, 4, 70}, "2"},
      {"the second's next row", menu, {Kind::kPress, false, 5, 0 + 1}, "2"},
      {"the row above the options", menu, {Kind::kPress, false, 2, 4}, ""},
      {"the row below them", menu, {Kind::kPress, false, 6, 4}, ""},
      {"the frame beside the option", menu, {Kind::kPress, false, 3, 0}, ""},
      {"the scroll bar beside it", menu, {Kind::kPress, false, 3, 78}, ""},
      {"with Shift, the terminal's selection", menu, {Kind::kPress, true, 3, 4}, ""},
      {"the wheel over it", menu, {Kind::kWheelUp, false, 3, 4}, ""},
      {"the wish, nothing typed", number, {Kind::kPress, false, 3, 4}, "13\r"},
      {"a pause offers none", pause, {Kind::kPress, false, 3, 4}, ""},
      {"the game over", finished, {Kind::kPress, false, 3, 4}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(KeysOf(ChoiceEvents(l, c.frame, c.action)), c.keys) << c.what;
}

TEST(TerminalLayout, TheErrorBox) {
  const std::wstring message = L"Runtime error 106 at 0002:0001.";
  const ErrorBoxLayout box = LayOutErrorBox(24, 80, message);
  EXPECT_EQ(box.lines, std::vector<std::wstring>{message});
  EXPECT_EQ((std::vector<int>{box.top, box.left, box.height, box.width}), (std::vector<int>{9, 19, 6, 42}));
  // The stop sign beside the message, after the border and two blanks; the message two
  // blanks after it.
  EXPECT_EQ((std::vector<int>{box.icon_row, box.icon_column, box.text_column}),
            (std::vector<int>{11, 22, 27}));
  EXPECT_TRUE(box.OnButton(box.button_row, box.button_column));
  EXPECT_TRUE(box.OnButton(box.button_row, box.button_column + 5));
  EXPECT_FALSE(box.OnButton(box.button_row, box.button_column + 6));
  EXPECT_FALSE(box.OnButton(box.button_row - 1, box.button_column));
  // On a narrower terminal the message wraps between words beside the sign, by its
  // middle row; on a narrow one there is no room for the sign.
  const ErrorBoxLayout three = LayOutErrorBox(24, 27, message);
  EXPECT_EQ(three.lines, (std::vector<std::wstring>{L"Runtime error", L"106 at", L"0002:0001."}));
  EXPECT_EQ(three.icon_row, three.top + 3);
  const ErrorBoxLayout narrow = LayOutErrorBox(24, 25, message);
  EXPECT_EQ(narrow.lines, (std::vector<std::wstring>{L"Runtime error 106", L"at 0002:0001."}));
  EXPECT_EQ(narrow.icon_column, -1);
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
      for (const std::wstring& line : b.lines) {
        EXPECT_LE(int(line.size()), std::max(1, columns - 6));
        // Beside the sign, the message stays inside the box.
        if (b.text_column >= 0) {
          EXPECT_LE(b.text_column + int(line.size()), b.left + b.width - 2);
        }
      }
      // No wider than its longest row needs, the sign and the blanks around them.
      std::size_t longest = 0;
      for (const std::wstring& line : b.lines) longest = std::max(longest, line.size());
      EXPECT_LE(b.width, std::max(24, int(longest) + 6 + (b.icon_column >= 0 ? 5 : 0)));
      if (b.icon_column >= 0) {
        EXPECT_GE(b.icon_column, b.left + 2);
        EXPECT_GT(b.icon_row, b.top);
        EXPECT_LT(b.icon_row, b.button_row);
      }
    }
  }
}

}  // namespace
}  // namespace kvarbunya
