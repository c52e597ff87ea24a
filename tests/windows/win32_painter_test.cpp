// The Win32 console's painter against a screen buffer in memory: each frame the window
// presents is painted with one read of the console and at most one write, and what the
// console window then shows is the frame's view, at every size a console has.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/console_window.h"
#include "console/cp1251.h"
#include "hosts/win32/painter.h"
#include "hosts/win32/text.h"
#include "scenes/scenes.h"
#include "shell/program.h"
#include "tests/support/scene_test.h"
#include "tools/story/golden_files.h"

namespace kvarbunya::win32 {
namespace {

using test_support::Keys;
using test_support::ScriptedHost;
using test_support::Typed;
using kvarbunya::operator+;

std::string Cp(const std::string& utf8) { return Utf8ToCp1251(utf8).value(); }

// A console's screen buffer in memory: its cells, the part its window shows, the caret,
// the title, and how many of each call it took.
class FakeScreen : public ScreenBuffer {
 public:
  FakeScreen(int columns, int rows, int window_columns, int window_rows)
      : geometry_{columns, rows, 0, 0, window_columns, window_rows},
        cells_(std::size_t(columns) * std::size_t(rows)) {}

  std::optional<ConsoleGeometry> Geometry() override {
    ++reads;
    last_call = "Geometry";
    return geometry_;
  }
  bool Write(const std::vector<Cell>& cells, int columns, int left, int top) override {
    ++writes;
    last_call = "Write";
    const int rows = int(cells.size()) / columns;
    rows_written += rows;
    if (refuse) return false;
    EXPECT_TRUE(left >= 0 && top >= 0 && left + columns <= geometry_.buffer_columns &&
                top + rows <= geometry_.buffer_rows)
        << "a write outside the buffer: " << columns << " x " << rows << " at " << left << ", " << top;
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        At(left + column, top + row) = cells[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
      }
    }
    return true;
  }
  void MoveWindow(int left, int top, int columns, int rows) override {
    ++moves;
    last_call = "MoveWindow";
    EXPECT_EQ(columns, geometry_.window_columns);
    EXPECT_EQ(rows, geometry_.window_rows);
    geometry_.window_left = left;
    geometry_.window_top = top;
  }
  void ShowCaret(bool shown, int column, int row) override {
    last_call = "ShowCaret";
    caret_shown = shown;
    caret_column = column;
    caret_row = row;
  }
  void SetTitle(std::string_view cp1251) override {
    ++titles;
    last_call = "SetTitle";
    title = cp1251;
  }

  // Row `row` of what the console window shows, UTF-8, trailing blanks left out; every
  // cell must be black on white.
  std::string WindowRow(int row) {
    std::string text;
    for (int column = 0; column < geometry_.window_columns; ++column) {
      const Cell& cell = At(geometry_.window_left + column, geometry_.window_top + row);
      EXPECT_EQ(cell.attributes, kTextAttributes);
      text += char(Utf16ToCp1251(cell.character).value_or('?'));
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return Cp1251ToUtf8(text);
  }
  // The console changes its size, and blanks its cells.
  void Resize(int columns, int rows) {
    geometry_ = {columns, rows, 0, 0, columns, rows};
    cells_.assign(std::size_t(columns) * std::size_t(rows), Cell{});
  }
  const ConsoleGeometry& Shows() const { return geometry_; }

  int reads = 0;
  int writes = 0;
  int rows_written = 0;
  int moves = 0;
  int titles = 0;
  bool refuse = false;
  bool caret_shown = false;
  int caret_column = -1;
  int caret_row = -1;
  std::string title;
  std::string last_call;

 private:
  Cell& At(int column, int row) {
    return cells_[std::size_t(row) * std::size_t(geometry_.buffer_columns) + std::size_t(column)];
  }

  ConsoleGeometry geometry_;
  std::vector<Cell> cells_;
};

// Does the console window show the frame's view, with the caret at the cursor while a
// key is awaited? The view's rows are the first of the window's; any more are blank.
void ExpectShows(FakeScreen& screen, const Frame& frame, const std::string& where) {
  const ConsoleGeometry& shows = screen.Shows();
  for (int row = 0; row < shows.window_rows; ++row) {
    const std::string expected = row < frame.rows ? Cp1251ToUtf8(frame.ViewRow(row)) : "";
    ASSERT_EQ(screen.WindowRow(row), expected) << where << ", row " << row;
  }
  const bool caret = frame.state == FrameState::kWaiting && frame.CursorShows();
  ASSERT_EQ(screen.caret_shown, caret) << where;
  if (caret) {
    EXPECT_EQ(screen.caret_row, shows.window_top + frame.cursor_row - frame.top) << where;
    EXPECT_EQ(screen.caret_column, shows.window_left + frame.cursor_column - frame.left) << where;
  }
}

// A window shown on the fake console through a painter, told the console's size as the
// host tells it; each frame painted is counted on its own.
struct Console {
  Console(FakeScreen& console, std::vector<HostEvent> script = {})
      : screen(console), host(std::move(script)), painter(console) {
    const std::optional<Placement> placed = painter.Measure();
    host.TypeAhead({HostEvent::Resize(placed->view_rows, placed->view_columns)});
    host.OnPresent([this](const Frame& frame, const FrameChange& change) {
      const int reads = screen.reads;
      const int writes = screen.writes;
      const int rows = screen.rows_written;
      painted = painter.Paint(frame, change);
      frame_reads = screen.reads - reads;
      frame_writes = screen.writes - writes;
      frame_rows = screen.rows_written - rows;
      if (look) look(frame);
    });
  }
  void Print(std::initializer_list<const char*> lines) {
    for (const char* line : lines) window.WriteLine(Cp(line));
  }

  FakeScreen& screen;
  ScriptedHost host;
  ConsoleWindow window{host};
  Painter painter;
  std::function<void(const Frame&)> look;
  bool painted = false;
  int frame_reads = 0;  // the last frame's calls
  int frame_writes = 0;
  int frame_rows = 0;
};

TEST(Win32Painter, EveryFrameOfTheHappyEndingShowsTheViewForOneReadAndAtMostOneWrite) {
  struct Case {
    const char* what;
    int columns, rows, window_columns, window_rows;
  };
  const Case cases[] = {
      {"the buffer taken, the window as large", 117, 40, 117, 40},
      {"the buffer taken, a short screen's window", 117, 40, 117, 25},
      {"a terminal larger than the buffer", 120, 44, 120, 44},
      {"a terminal as wide, not as tall", 120, 30, 120, 30},
      {"a terminal of 80 x 24", 80, 24, 80, 24},
      {"a terminal of 60 x 20", 60, 20, 60, 20},
      {"a terminal of 40 x 12", 40, 12, 40, 12},
      {"a screen with no room for a row", 100, 40, 100, 30},
  };
  for (const Case& c : cases) {
    FakeScreen screen(c.columns, c.rows, c.window_columns, c.window_rows);
    Console console(screen, story::HappyEndingScript());
    int frames = 0;
    int most_writes = 0;
    int frames_unwritten = 0;
    console.look = [&](const Frame& frame) {
      const std::string where = std::string(c.what) + ", frame " + std::to_string(++frames);
      ASSERT_TRUE(console.painted) << where;
      EXPECT_EQ(console.frame_reads, 1) << where;
      EXPECT_LE(console.frame_writes, 1) << where;
      most_writes = std::max(most_writes, console.frame_writes);
      frames_unwritten += console.frame_writes == 0 ? 1 : 0;
      ExpectShows(screen, frame, where);
    };
    EXPECT_EQ(RunProgram(console.host, StoryScenes()), 0) << c.what;
    EXPECT_GT(frames, 50) << c.what;
    EXPECT_EQ(most_writes, 1) << c.what;
    // Only the finished state's frame brings no new text: the title alone changes.
    EXPECT_EQ(frames_unwritten, 1) << c.what;
    EXPECT_EQ(screen.title, Cp("Игра окончена")) << c.what;
  }
}

TEST(Win32Painter, OnlyTheRowsTheFrameSaysAreNewAreWritten) {
  for (const auto& [columns, rows] : {std::pair(117, 40), std::pair(80, 24)}) {
    FakeScreen screen(columns, rows, columns, rows);
    Console c(screen, Keys("x") + Typed("12") + Keys("x"));
    for (int n = 0; n < 10; ++n) c.window.WriteLine(Cp("Строка " + std::to_string(n) + "."));
    c.window.WaitForKey();
    EXPECT_EQ(c.frame_rows, rows < 40 ? rows : 40) << columns;  // the first frame: everything
    EXPECT_EQ(screen.titles, 1);
    // Each key typed changes its own row alone.
    c.window.ReadTypedLine();
    EXPECT_EQ(c.host.Presented(), 4);  // the wait, then each key
    EXPECT_EQ(c.frame_writes, 1);
    EXPECT_EQ(c.frame_rows, 1) << columns;
    // A new line; the title is not set again.
    c.Print({"Новая."});
    c.window.WaitForKey();
    EXPECT_EQ(c.frame_rows, 1) << columns;
    EXPECT_EQ(screen.titles, 1);
    ExpectShows(screen, c.host.LastFrame(), std::to_string(columns));
  }
}

TEST(Win32Painter, WhereTheWindowIsTheViewAScrollOnlyMovesIt) {
  FakeScreen screen(117, 40, 117, 25);
  Console c(screen, {HostEvent::Scroll(ScrollCommand::kLineUp), HostEvent::Scroll(ScrollCommand::kTop),
                     HostEvent::Key('x')});
  for (int n = 0; n < 50; ++n) c.window.WriteLine(Cp("Строка " + std::to_string(n) + "."));
  std::vector<int> tops;
  std::vector<int> writes;
  c.look = [&](const Frame& frame) {
    tops.push_back(screen.Shows().window_top);
    writes.push_back(c.frame_writes);
    ExpectShows(screen, frame, "top " + std::to_string(frame.top));
  };
  c.window.WaitForKey();
  EXPECT_EQ(tops, (std::vector<int>{15, 14, 0}));
  EXPECT_EQ(writes, (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(screen.moves, 3);
}

TEST(Win32Painter, AConsoleThatChangedSizeIsPaintedWholeInTheRoomItHas) {
  FakeScreen screen(80, 24, 80, 24);
  Console c(screen, Keys("xxx"));
  for (int n = 0; n < 30; ++n) c.window.WriteLine(Cp("Строка " + std::to_string(n) + "."));
  c.window.WaitForKey();
  // Larger, with no word of it yet to the window: the old frame's rows, painted whole,
  // and the place tells the size the window is to be told.
  screen.Resize(100, 30);
  c.painter.Forget();
  c.Print({"Еще строка."});
  c.window.WaitForKey();
  EXPECT_EQ(c.frame_rows, 30);
  EXPECT_EQ(c.painter.Placed().view_rows, 30);
  EXPECT_EQ(c.painter.Placed().view_columns, 100);
  EXPECT_EQ(c.host.LastFrame().rows, 24);
  // Smaller: nothing is written outside the buffer (FakeScreen checks).
  screen.Resize(40, 12);
  c.Print({"И еще одна."});
  c.window.WaitForKey();
  EXPECT_EQ(c.frame_rows, 12);
}

TEST(Win32Painter, AWriteTheConsoleRefusesIsItsLastCallAndTheNextFrameIsWhole) {
  FakeScreen screen(80, 24, 80, 24);
  Console c(screen, Keys("xx"));
  c.Print({"Первая."});
  screen.refuse = true;
  c.window.WaitForKey();
  EXPECT_FALSE(c.painted);
  EXPECT_EQ(screen.last_call, "Write");
  EXPECT_EQ(screen.titles, 0);
  screen.refuse = false;
  c.Print({"Вторая."});
  c.window.WaitForKey();
  EXPECT_TRUE(c.painted);
  EXPECT_EQ(c.frame_rows, 24);
  EXPECT_EQ(screen.titles, 1);
  ExpectShows(screen, c.host.LastFrame(), "after the refusal");
}

TEST(Win32Painter, TheCaretShowsOnlyWhileAKeyIsAwaited) {
  FakeScreen screen(80, 24, 80, 24);
  Console c(screen, Keys("x"));
  std::vector<bool> carets;
  c.look = [&](const Frame&) { carets.push_back(screen.caret_shown); };
  c.Print({"Конец."});
  c.window.WaitForKey();
  c.window.RunFinishedState();  // the script is used up: the window closes
  EXPECT_EQ(carets, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace kvarbunya::win32
