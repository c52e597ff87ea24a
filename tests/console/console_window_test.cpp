// The console model: the screen buffer, the view, the type-ahead queue, the typed line
// and the end states, driven through a scripted host.
#include "console/console_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime_error.h"
#include "shell/program.h"
#include "tests/support/scene_test.h"

namespace kvarbunya {
namespace {

using test_support::Keys;
using test_support::ScriptedHost;
using test_support::Typed;
using kvarbunya::operator+;

std::string Numbered(int n) { return "line " + std::to_string(n); }

void WriteNumbered(ConsoleWindow& window, int first, int last) {
  for (int n = first; n <= last; ++n) window.WriteLine(Numbered(n));
}

TEST(ScreenBuffer, LinesFillRowsUntilTheLastRowEnds) {
  ScriptedHost host;
  ConsoleWindow window(host);
  WriteNumbered(window, 1, 39);
  EXPECT_EQ(window.ScrolledRows(), 0u);
  EXPECT_EQ(window.CursorRow(), 39);
  EXPECT_EQ(window.CursorColumn(), 0);
  EXPECT_EQ(window.RowText(0), "line 1");
  EXPECT_EQ(window.RowText(38), "line 39");

  // The end of the 40th line, printed on the last row, moves every row up.
  window.WriteLine(Numbered(40));
  EXPECT_EQ(window.RowText(0), "line 2");
  EXPECT_EQ(window.RowText(38), "line 40");
  EXPECT_EQ(window.RowText(39), "");
  EXPECT_EQ(window.CursorRow(), 39);
  EXPECT_EQ(window.ScrolledRows(), 1u);

  WriteNumbered(window, 41, 45);
  EXPECT_EQ(window.RowText(0), "line 7");
  EXPECT_EQ(window.RowText(38), "line 45");
  EXPECT_EQ(window.RowText(39), "");
  EXPECT_EQ(window.ScrolledRows(), 6u);
}

TEST(ScreenBuffer, ALineWiderThanTheBufferContinuesOnTheNextRow) {
  ScriptedHost host;
  ConsoleWindow window(host);
  window.WriteLine(std::string(117, 'a') + "bc");
  EXPECT_EQ(window.RowText(0), std::string(117, 'a'));
  EXPECT_EQ(window.RowText(1), "bc");
  EXPECT_EQ(window.CursorRow(), 2);

  // Exactly 117 characters: the wrap and the end of the line each move down one row.
  window.WriteLine(std::string(117, 'd'));
  EXPECT_EQ(window.RowText(2), std::string(117, 'd'));
  EXPECT_EQ(window.RowText(3), "");
  EXPECT_EQ(window.CursorRow(), 4);
}

TEST(ScreenBuffer, ManyTimesRoundTheBufferEveryRowHoldsWhatAPlainRowByRowCopyHolds) {
  // The rows, moved up one by one as the buffer did before it kept them as a ring.
  std::vector<std::string> rows(ConsoleWindow::kRows, std::string(ConsoleWindow::kColumns, ' '));
  int row = 0;
  int column = 0;
  auto new_line = [&] {
    column = 0;
    if (row < ConsoleWindow::kRows - 1) {
      ++row;
      return;
    }
    rows.erase(rows.begin());
    rows.emplace_back(ConsoleWindow::kColumns, ' ');
  };

  ScriptedHost host;
  ConsoleWindow window(host);
  for (int n = 0; n < 300; ++n) {
    // Lengths from empty to over two rows, so lines wrap across every place in the ring.
    std::string line;
    for (int i = 0; i < (n * 37) % 260; ++i) line += static_cast<char>('a' + (n + i) % 26);
    window.WriteLine(line);
    for (const char c : line) {
      rows[std::size_t(row)][std::size_t(column)] = c;
      if (++column == ConsoleWindow::kColumns) new_line();
    }
    new_line();
    for (int r = 0; r < ConsoleWindow::kRows; ++r) {
      std::string expected = rows[std::size_t(r)];
      expected.erase(expected.find_last_not_of(' ') + 1);
      ASSERT_EQ(window.RowText(r), expected) << "line " << n << ", row " << r;
      ASSERT_EQ(window.Cell(r, ConsoleWindow::kColumns - 1),
                static_cast<unsigned char>(rows[std::size_t(r)].back()));
    }
    ASSERT_EQ(window.CursorRow(), row);
    ASSERT_EQ(window.CursorColumn(), column);
  }
}

TEST(ScreenBuffer, TitleAndCellsStartAsTheGameSetsThem) {
  ScriptedHost host;
  ConsoleWindow window(host);
  EXPECT_EQ(Cp1251ToUtf8(window.Title()), "Кварбуня. Версия 1.5");
  EXPECT_EQ(window.Cell(0, 0), ' ');
  EXPECT_EQ(window.Cell(39, 116), ' ');
  EXPECT_FALSE(window.Finished());
}

// KV_PROJECT_VERSION is project(VERSION) in CMakeLists.txt, such as "1.5.0"; the running
// title shows its major and minor.
TEST(ScreenBuffer, TitleShowsTheProjectVersion) {
  const std::string version = KV_PROJECT_VERSION;
  const std::string major_minor = version.substr(0, version.find('.', version.find('.') + 1));
  ScriptedHost host;
  ConsoleWindow window(host);
  EXPECT_EQ(Cp1251ToUtf8(window.Title()), "Кварбуня. Версия " + major_minor);
}

// A smaller view over the buffer, as on a terminal with fewer rows than the text.
class ViewTest : public ::testing::Test {
 protected:
  ViewTest() : host_(script_), window_(host_) {}
  void Resize(int rows, int columns) {
    host_.TypeAhead({HostEvent::Resize(rows, columns)});
    window_.WriteLine("resize");  // the host's event is taken after the line
  }
  std::vector<HostEvent> script_;
  ScriptedHost host_;
  ConsoleWindow window_;
};

TEST_F(ViewTest, FollowsTheCursorDownByTheLeastAmount) {
  Resize(10, 117);  // cursor now on row 1
  EXPECT_EQ(window_.ViewTop(), 0);
  WriteNumbered(window_, 1, 14);  // cursor on row 15
  EXPECT_EQ(window_.CursorRow(), 15);
  EXPECT_EQ(window_.ViewTop(), 6);  // the cursor is on the view's last row
}

TEST_F(ViewTest, AViewScrolledAboveTheCursorComesDownUntilTheCursorIsOnItsLastRow) {
  Resize(10, 117);
  WriteNumbered(window_, 1, 24);  // cursor on row 25, view top 16
  host_.TypeAhead({HostEvent::Scroll(ScrollCommand::kTop)});
  window_.WriteLine("scrolled");  // the scroll is taken after this line
  EXPECT_EQ(window_.ViewTop(), 0);
  window_.WriteLine("next");  // cursor on row 27
  EXPECT_EQ(window_.ViewTop(), 27 - 9);
}

TEST_F(ViewTest, AViewScrolledBelowTheCursorComesUpUntilTheCursorIsOnItsFirstRow) {
  Resize(10, 117);
  WriteNumbered(window_, 1, 3);  // cursor on row 4
  host_.TypeAhead({HostEvent::Scroll(ScrollCommand::kBottom), HostEvent::Scroll(ScrollCommand::kLineDown)});
  window_.WriteLine("scrolled");  // cursor on row 5; the scroll then moves the view to the bottom
  EXPECT_EQ(window_.ViewTop(), 30);
  window_.WriteLine("next");  // cursor on row 6
  EXPECT_EQ(window_.ViewTop(), 6);
}

TEST_F(ViewTest, ScrollingIsClampedToTheBuffer) {
  Resize(10, 100);
  host_.TypeAhead({HostEvent::Scroll(ScrollCommand::kPageUp), HostEvent::Scroll(ScrollCommand::kColumnLeft)});
  window_.WriteLine("x");
  EXPECT_EQ(window_.ViewTop(), 0);
  EXPECT_EQ(window_.ViewLeft(), 0);
  host_.TypeAhead({HostEvent::Scroll(ScrollCommand::kPageDown), HostEvent::Scroll(ScrollCommand::kPageDown),
                   HostEvent::Scroll(ScrollCommand::kPageDown), HostEvent::Scroll(ScrollCommand::kPageDown),
                   HostEvent::Scroll(ScrollCommand::kPageDown),
                   HostEvent::Scroll(ScrollCommand::kColumnRight)});
  window_.WriteLine("y");
  EXPECT_EQ(window_.ViewTop(), 30);
  EXPECT_EQ(window_.ViewLeft(), 1);
}

TEST(View, WaitingScrollsTheCursorIntoViewAndScrollingDoesNotEndTheWait) {
  ScriptedHost host(
      {HostEvent::Resize(5, 117), HostEvent::Scroll(ScrollCommand::kLineUp), HostEvent::Key('7')});
  ConsoleWindow window(host);
  WriteNumbered(window, 1, 12);
  EXPECT_EQ(window.WaitForKey(), '7');
  // The resize kept the cursor (row 12) in view, the line up moved the view one row.
  EXPECT_EQ(window.ViewRows(), 5);
  EXPECT_EQ(window.ViewTop(), 12 - 4 - 1);
}

TEST(TypeAhead, KeysPressedWhileTextPrintsAnswerTheNextWaitsInOrder) {
  ScriptedHost host(Keys("z"));
  ConsoleWindow window(host);
  host.TypeAhead(Keys("ab"));
  window.WriteLine("first");
  EXPECT_EQ(window.QueuedKeys(), 2u);
  EXPECT_EQ(window.WaitForKey(), 'a');
  EXPECT_EQ(window.WaitForKey(), 'b');
  EXPECT_EQ(window.WaitForKey(), 'z');  // the queue is empty: the key is waited for
}

TEST(TypeAhead, HoldsSixtyFourKeysAndDropsTheRest) {
  std::vector<HostEvent> ahead;
  for (int i = 0; i < 70; ++i) ahead.push_back(HostEvent::Key(static_cast<unsigned char>('A' + i % 26)));
  ScriptedHost host(Keys("!"));
  ConsoleWindow window(host);
  host.TypeAhead(ahead);
  window.WriteLine("a long passage");
  ASSERT_EQ(window.QueuedKeys(), ConsoleWindow::kTypeAheadLimit);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(window.WaitForKey(), 'A' + i % 26) << i;
  EXPECT_EQ(window.WaitForKey(), '!');  // keys 65 to 70 were dropped
}

TEST(TypeAhead, BreakAndCloseWhileTextPrintsActAtOnce) {
  for (const auto& [event, name] :
       {std::pair{HostEvent::Break(), "break"}, std::pair{HostEvent::Close(), "close"}}) {
    ScriptedHost host;
    ConsoleWindow window(host);
    host.TypeAhead({HostEvent::Key('1'), event});
    if (event.type == HostEvent::Type::kBreak) {
      EXPECT_THROW(window.WriteLine("text"), BreakPressed) << name;
    } else {
      EXPECT_THROW(window.WriteLine("text"), WindowClosed) << name;
    }
  }
}

TEST(TypedLine, EchoesBackspacesAndIgnoresControlCharacters) {
  ScriptedHost host({HostEvent::Key('1'), HostEvent::Key(kKeyTab), HostEvent::Key('2'),
                     HostEvent::Key(kKeyEscape), HostEvent::Key(kKeyBackspace), HostEvent::Key(CtrlKey('Z')),
                     HostEvent::Key('7'), HostEvent::Key(0xFF) /* я */, HostEvent::Key(kKeyEnter)});
  ConsoleWindow window(host);
  window.WriteLine("prompt");
  EXPECT_EQ(window.ReadTypedLine(), "17\xFF");
  EXPECT_EQ(window.RowText(1), "17\xFF");
  EXPECT_EQ(window.CursorRow(), 2);  // Enter moved the echo's line end to a new line
  EXPECT_EQ(window.CursorColumn(), 0);
  EXPECT_EQ(host.Lines().back(), "17я");
}

TEST(TypedLine, HoldsAtMost126Characters) {
  ScriptedHost host(Typed(std::string(130, '5')));
  ConsoleWindow window(host);
  EXPECT_EQ(window.ReadTypedLine(), std::string(126, '5'));
}

TEST(TypedLine, BackspaceOnAnEmptyLineDoesNothing) {
  ScriptedHost host({HostEvent::Key(kKeyBackspace), HostEvent::Key(kKeyBackspace), HostEvent::Key('3'),
                     HostEvent::Key(kKeyEnter)});
  ConsoleWindow window(host);
  window.WriteLine("prompt text");
  EXPECT_EQ(window.ReadTypedLine(), "3");
  EXPECT_EQ(window.RowText(0), "prompt text");
}

TEST(TypedLine, EchoWrapsPastTheLastColumnAndBackspaceErasesBackAcrossTheWrap) {
  std::vector<HostEvent> script = Keys(std::string(120, 'x'));
  for (int i = 0; i < 4; ++i) script.push_back(HostEvent::Key(kKeyBackspace));
  script.push_back(HostEvent::Key(kKeyEnter));
  ScriptedHost host(script);
  ConsoleWindow window(host);
  WriteNumbered(window, 1, 39);  // the cursor waits on the last row
  // The echo runs off the last row: the buffer scrolls, and the first 117 characters
  // now stand on row 38. Four Backspaces erase three on row 39 and one across the wrap.
  EXPECT_EQ(window.ReadTypedLine(), std::string(116, 'x'));
  EXPECT_EQ(window.RowText(38), std::string(116, 'x'));
  EXPECT_EQ(window.RowText(37), "line 39");
  EXPECT_EQ(window.RowText(39), "");
  EXPECT_EQ(window.CursorRow(), 39);
}

TEST(EndStates, BreakAndCloseEndAWaitDuringPlay) {
  ScriptedHost breaking({HostEvent::Break()});
  ConsoleWindow window(breaking);
  EXPECT_THROW(window.WaitForKey(), BreakPressed);
  EXPECT_FALSE(window.Waiting());

  ScriptedHost closing({HostEvent::Close()});
  ConsoleWindow closed(closing);
  EXPECT_THROW(closed.ReadTypedLine(), WindowClosed);
}

TEST(EndStates, TheFinishedStateKeepsTheTextTakesKeysAndIgnoresBreakUntilClosed) {
  ScriptedHost host(Keys("12") + std::vector{HostEvent::Break(), HostEvent::Scroll(ScrollCommand::kTop),
                                             HostEvent::Key(kKeyEscape), HostEvent::Close(),
                                             HostEvent::Key('9')});
  ConsoleWindow window(host);
  window.WriteLine("the last line");
  host.TypeAhead(Keys("q"));  // nothing will read this one
  window.WriteLine("typed ahead");
  window.RunFinishedState();
  EXPECT_TRUE(window.Finished());
  EXPECT_EQ(Cp1251ToUtf8(window.Title()), "Игра окончена");
  EXPECT_EQ(host.LastTitle(), "Игра окончена");
  EXPECT_EQ(window.RowText(0), "the last line");
  EXPECT_EQ(host.EventsLeft(), 1u);    // everything up to the close was taken; '9' never was
  EXPECT_EQ(host.Lines().size(), 2u);  // nothing more was printed
}

TEST(EndStates, NoMemoryForTheBufferIsRunTimeError203WhenTheWindowOpens) {
  ScriptedHost host;
  ConsoleWindow window(host, [](std::size_t) { return std::unique_ptr<char[]>(); });
  try {
    window.WriteLine("first");
    FAIL() << "the window opened without a buffer";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.code, 203);
    EXPECT_EQ(FormatRunTimeError(error), "Runtime error 203 at 0001:0001.");
  }
  EXPECT_TRUE(host.Lines().empty());
}

}  // namespace
}  // namespace kvarbunya
