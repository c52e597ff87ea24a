// Lines wrapped to a terminal narrower than the buffer: where each row breaks, where
// the cursor shows, and the view rule in wrapped rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_window.h"
#include "console/host.h"
#include "console/runtime_error.h"
#include "console/story_text.h"
#include "hosts/terminal/reflow.h"

namespace kvarbunya {
namespace {

// The pieces as the text they show, for reading failures at a glance.
std::vector<std::string> Pieces(std::string_view text, int width) {
  std::vector<std::string> out;
  for (const WrappedPiece& piece : WrapRow(text, width)) {
    out.push_back(std::string(text.substr(std::size_t(piece.start), std::size_t(piece.length))));
  }
  return out;
}

TEST(WrapRow, BreaksAtTheLastSpaceThatFits) {
  struct Case {
    const char* what;
    const char* text;
    int width;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"an empty row is one empty piece", "", 10, {""}},
      {"a row that fits", "one two", 7, {"one two"}},
      {"the space just past the width", "one two three", 7, {"one two", "three"}},
      {"the last space inside the width", "one two three", 9, {"one two", "three"}},
      {"every break", "aa bb cc dd", 5, {"aa bb", "cc dd"}},
      {"a word longer than the view is cut", "abcdefghij kl", 4, {"abcd", "efgh", "ij", "kl"}},
      {"spaces at a break show on neither side", "one   two", 4, {"one", "two"}},
      {"leading spaces stay", "    title", 20, {"    title"}},
      {"only spaces before the break: cut as it stands", "      abcdef", 4, {"    ", "  ab", "cdef"}},
      {"a width of one", "ab c", 1, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pieces(c.text, c.width), c.pieces) << c.what;
  }
}

// Every character of a row is in exactly one piece, in order, but for the spaces at
// the breaks; no piece is wider than the view.
TEST(WrapRow, LosesNothingButTheSpacesAtBreaks) {
  const std::string text =
      "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore";
  for (int width = 1; width <= 120; ++width) {
    SCOPED_TRACE(width);
    std::string joined;
    int next = 0;
    for (const WrappedPiece& piece : WrapRow(text, width)) {
      ASSERT_LE(piece.length, width);
      ASSERT_GE(piece.start, next);
      for (int i = next; i < piece.start; ++i) EXPECT_EQ(text[std::size_t(i)], ' ');
      joined += text.substr(std::size_t(piece.start), std::size_t(piece.length));
      next = piece.start + piece.length;
    }
    EXPECT_EQ(next, int(text.size()));
    std::string without_spaces;
    for (const char c : text) {
      if (c != ' ') without_spaces += c;
    }
    std::string joined_without_spaces;
    for (const char c : joined) {
      if (c != ' ') joined_without_spaces += c;
    }
    EXPECT_EQ(joined_without_spaces, without_spaces);
  }
}

// A host that answers every wait with the next of its keys, and records nothing.
class KeysHost final : public ConsoleHost {
 public:
  explicit KeysHost(std::string keys) : keys_(std::move(keys)) {}
  void LineWritten(const StoryLine&) override {}
  void WindowChanged() override {}
  std::optional<HostEvent> PollEvent() override { return std::nullopt; }
  HostEvent WaitEvent(WaitKind) override {
    if (next_ == keys_.size()) return HostEvent::Close();
    return HostEvent::Key(static_cast<unsigned char>(keys_[next_++]));
  }
  void ReportError(const RunTimeError&) override {}

 private:
  std::string keys_;
  std::size_t next_ = 0;
};

TEST(WrappedText, TheCursorShowsWhereItStandsInTheWrappedRows) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string typed;  // typed on the cursor's row before looking, then Enter stops it
    int width;
    int cursor_row, cursor_column;
  };
  const std::string long_line(25, 'x');
  const Case cases[] = {
      {"below the lines", {"short", long_line}, "", 10, 4, 0},
      {"after a typed word", {"short"}, "1234", 10, 1, 4},
      {"a typed line as wide as the view goes on below it", {"short"}, "1234567890", 10, 2, 0},
      {"past a typed line that wraps", {"short"}, "1234567890123", 10, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeysHost host(c.typed);
    ConsoleWindow window(host);
    for (const std::string& line : c.lines) window.WriteLine(line);
    try {
      window.ReadTypedLine();  // the keys run out: the window closes in the middle of it
    } catch (const WindowClosed&) {
    }
    const WrappedText text(window, c.width);
    EXPECT_EQ(text.CursorRow(), c.cursor_row);
    EXPECT_EQ(text.CursorColumn(), c.cursor_column);
    EXPECT_EQ(text.At(text.CursorRow()).buffer_row, window.CursorRow());
  }
}

TEST(WrappedText, EveryBufferRowHasItsRowsInOrder) {
  KeysHost host("");
  ConsoleWindow window(host);
  for (int i = 0; i < 50; ++i) window.WriteLine(std::string(std::size_t(i % 7) * 17, 'a' + char(i % 26)));
  const WrappedText text(window, 20);
  int expected_first = 0;
  for (int row = 0; row < ConsoleWindow::kRows; ++row) {
    EXPECT_EQ(text.FirstOf(row), expected_first);
    const int pieces = int(WrapRow(window.RowText(row), 20).size());
    for (int i = 0; i < pieces; ++i) EXPECT_EQ(text.At(expected_first + i).buffer_row, row);
    expected_first += pieces;
  }
  EXPECT_EQ(text.Rows(), expected_first);
}

// The view rule, in wrapped rows: a printed line or the start of a wait scrolls the
// least that shows the cursor; scrolling moves the view and nothing else; while the
// buffer scrolls, a view scrolled back stays on its text.
TEST(WrappedView, FollowsTheCursorAndOnlyScrollsWhenTold) {
  KeysHost host("");
  ConsoleWindow window(host);
  // Twelve lines of two rows each at a width of 10, and the cursor's row below them.
  const auto line = [](int i) { return std::string(10, char('a' + i)) + " " + std::to_string(i); };
  for (int i = 0; i < 12; ++i) window.WriteLine(line(i));
  const int view_rows = 5;
  WrappedView view;
  const auto top = [&] { return view.Top(WrappedText(window, 10), view_rows, window.ScrolledRows()); };
  EXPECT_EQ(top(), 24 - view_rows + 1) << "the cursor on the view's last row";

  view.Scroll(ScrollCommand::kLineUp, WrappedText(window, 10), view_rows, window.ScrolledRows());
  EXPECT_EQ(top(), 19);
  view.Scroll(ScrollCommand::kPageUp, WrappedText(window, 10), view_rows, window.ScrolledRows());
  EXPECT_EQ(top(), 14);
  view.Scroll(ScrollCommand::kTop, WrappedText(window, 10), view_rows, window.ScrolledRows());
  EXPECT_EQ(top(), 0);
  view.Scroll(ScrollCommand::kLineUp, WrappedText(window, 10), view_rows, window.ScrolledRows());
  EXPECT_EQ(top(), 0) << "no further than the top";
  view.Scroll(ScrollCommand::kColumnRight, WrappedText(window, 10), view_rows, window.ScrolledRows());
  EXPECT_EQ(top(), 0) << "nothing to scroll sideways";
  view.Scroll(ScrollCommand::kBottom, WrappedText(window, 10), view_rows, window.ScrolledRows());
  const int bottom = WrappedText(window, 10).Rows() - view_rows;
  EXPECT_EQ(top(), bottom) << "the end of the buffer, below the cursor";

  // Back to the top; a line printed then scrolls the least to its cursor again.
  view.Scroll(ScrollCommand::kTop, WrappedText(window, 10), view_rows, window.ScrolledRows());
  window.WriteLine(line(12));
  view.FollowCursor();
  EXPECT_EQ(top(), 26 - view_rows + 1);

  // Scrolled up past the cursor, the view stays until told to follow it again.
  view.Scroll(ScrollCommand::kLineUp, WrappedText(window, 10), view_rows, window.ScrolledRows());
  EXPECT_EQ(top(), 26 - view_rows);
  view.FollowCursor();
  EXPECT_EQ(top(), 26 - view_rows + 1);
  // Scrolled below the cursor, the least scroll puts it on the view's first row.
  view.Scroll(ScrollCommand::kBottom, WrappedText(window, 10), view_rows, window.ScrolledRows());
  EXPECT_GT(top(), 26);
  view.FollowCursor();
  EXPECT_EQ(top(), 26);
}

TEST(WrappedView, StaysOnItsTextWhileTheBufferScrolls) {
  KeysHost host("");
  ConsoleWindow window(host);
  const auto line = [](int i) { return std::string(10, char('a' + i % 26)) + " " + std::to_string(i); };
  for (int i = 0; i < 45; ++i) window.WriteLine(line(i));  // the buffer has scrolled
  const int view_rows = 5;
  WrappedView view;
  const auto text = [&] { return WrappedText(window, 10); };
  view.Top(text(), view_rows, window.ScrolledRows());
  view.Scroll(ScrollCommand::kTop, text(), view_rows, window.ScrolledRows());
  view.Scroll(ScrollCommand::kLineDown, text(), view_rows, window.ScrolledRows());
  view.Scroll(ScrollCommand::kLineDown, text(), view_rows, window.ScrolledRows());
  // The view starts at buffer row 1: line 7 (lines 6 to 44 fill rows 0 to 38).
  int top = view.Top(text(), view_rows, window.ScrolledRows());
  EXPECT_EQ(text().At(top).buffer_row, 1);
  EXPECT_EQ(window.RowText(1), line(7));
  // Two lines more scroll the buffer by two: the view stands on line 7 still, now in
  // buffer row -1, which is gone: it stays at the top.
  window.WriteLine(line(45));
  top = view.Top(text(), view_rows, window.ScrolledRows());
  EXPECT_EQ(window.RowText(text().At(top).buffer_row), line(7));
  window.WriteLine(line(46));
  top = view.Top(text(), view_rows, window.ScrolledRows());
  EXPECT_EQ(top, 0);
}

}  // namespace
}  // namespace kvarbunya
