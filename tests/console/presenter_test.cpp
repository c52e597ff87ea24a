// The frame every host paints, made as text: the buffer's own rows where the host is as
// wide as the buffer, paragraphs flowed to the host's width where it is narrower, the
// view by the window's view rule in those rows, what can be chosen, and what changed.
#include "console/presenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_window.h"
#include "console/cp1251.h"
#include "scenes/scenes.h"
#include "shell/program.h"
#include "tests/support/failing_scenes.h"
#include "tests/support/scene_test.h"
#include "tools/story/golden_files.h"

namespace kvarbunya {
namespace {

using test_support::Keys;
using test_support::ScriptedHost;
using test_support::Typed;
using kvarbunya::operator+;

std::string Cp(const std::string& utf8) { return Utf8ToCp1251(utf8).value(); }

// The view's rows as text, UTF-8, trailing blank rows left out.
std::vector<std::string> Screen(const Frame& frame) {
  std::vector<std::string> rows;
  for (int row = 0; row < frame.rows; ++row) rows.push_back(Cp1251ToUtf8(frame.ViewRow(row)));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// A window on a host of `rows` x `columns`, told before the first line.
struct Console {
  Console(int rows, int columns, std::vector<HostEvent> script = {}) : host(std::move(script)), window(host) {
    host.TypeAhead({HostEvent::Resize(rows, columns)});
  }
  void Print(std::initializer_list<const char*> lines) {
    for (const char* line : lines) window.WriteLine(Cp(line));
  }
  const Frame& Wait(WaitHint hint = WaitHint::kPause, Asked asked = Asked::kFirstTime) {
    window.WaitForKey(hint, asked);
    return host.LastFrame();
  }
  ScriptedHost host;
  ConsoleWindow window;
};

TEST(Presenter, AsWideAsTheBufferTheFrameIsTheBufferRowForRow) {
  for (const auto& [rows, columns] : {std::pair(40, 117), std::pair(44, 120), std::pair(24, 117)}) {
    Console c(rows, columns, Keys("x"));
    for (int n = 0; n < 45; ++n) c.window.WriteLine("line " + std::to_string(n));
    const Frame& frame = c.Wait();
    EXPECT_FALSE(frame.flowed);
    ASSERT_EQ(frame.TextRows(), ConsoleWindow::kRows);
    for (int row = 0; row < ConsoleWindow::kRows; ++row) EXPECT_EQ(frame.Text(row), c.window.RowText(row));
    EXPECT_EQ(frame.top, c.window.ViewTop()) << rows;
    EXPECT_EQ(frame.cursor_row, c.window.CursorRow());
    EXPECT_EQ(frame.cursor_column, c.window.CursorColumn());
    EXPECT_EQ(frame.vertical, (ScrollRange{40, std::min(rows, 40), c.window.ViewTop()}));
    EXPECT_EQ(frame.horizontal, (ScrollRange{117, 117, 0}));
  }
}

TEST(Presenter, NarrowerTheSentencesFlowAndBreakOnlyBetweenWords) {
  Console c(10, 30, Keys("xx"));
  c.Print({"Он купил дом на", "Мальдивах и вертолет.", "- А мне? - спросил Вася."});
  EXPECT_EQ(Screen(c.Wait()), (std::vector<std::string>{"Он купил дом на Мальдивах и", "вертолет.",
                                                        "- А мне? - спросил Вася."}));
  // A wait ends a passage: the next one never runs into it, lower case or not.
  c.Print({"а вот и нет"});
  EXPECT_EQ(Screen(c.Wait()), (std::vector<std::string>{"Он купил дом на Мальдивах и", "вертолет.",
                                                        "- А мне? - спросил Вася.", "а вот и нет"}));
}

TEST(Presenter, ATypedNumberRunsIntoNothing) {
  Console c(10, 40, Typed("13") + Keys("x"));
  c.Print({"13. Машину времени"});
  EXPECT_EQ(c.window.ReadTypedLine(), "13");
  c.Print({"и поехал Вася"});
  EXPECT_EQ(Screen(c.Wait()), (std::vector<std::string>{"13. Машину времени", "13", "и поехал Вася"}));
}

TEST(Presenter, TheCursorStandsWhereTheModelSaysInFlowedRows) {
  // A typed line longer than the row: the cursor goes on in the rows after it.
  Console c(10, 40, Keys(std::string(50, '7')) + Keys(std::string(30, '7')) + Typed(""));
  c.Print({"Сколько?"});
  int presented = 0;
  c.host.OnPresent([&](const Frame& frame, const FrameChange&) {
    ++presented;
    const int typed = c.window.CursorColumn();
    if (typed == 0) return;
    // The typed row's pieces are 40 long; the cursor is after the last character typed.
    EXPECT_EQ(frame.cursor_row, 1 + typed / 40) << typed;
    EXPECT_EQ(frame.cursor_column, typed % 40) << typed;
    EXPECT_TRUE(frame.CursorShows());
  });
  c.window.ReadTypedLine();
  EXPECT_EQ(presented, 81);
}

// Plays the whole happy ending on a host of the given size and looks at every frame.
TEST(Presenter, TheHappyEndingFlowsAtEveryNarrowSize) {
  for (const auto& [rows, columns] : {std::pair(24, 80), std::pair(20, 60), std::pair(12, 40)}) {
    ScriptedHost host(story::HappyEndingScript());
    host.TypeAhead({HostEvent::Resize(rows, columns)});
    int frames = 0;
    host.OnPresent([&, rows = rows, columns = columns](const Frame& frame, const FrameChange&) {
      ++frames;
      ASSERT_TRUE(frame.flowed);
      EXPECT_TRUE(frame.CursorShows()) << "frame " << frames;
      EXPECT_EQ(frame.rows, rows);
      std::string flowed;
      for (int row = 0; row < frame.TextRows(); ++row) {
        const std::string_view text = frame.Text(row);
        EXPECT_LE(int(text.size()), columns);
        flowed += text;
        // No row ends short of a word its paragraph's next row could have taken.
        if (row + 1 < frame.TextRows() && !frame.text[std::size_t(row + 1)].opens_paragraph) {
          const std::string_view next = frame.Text(row + 1);
          const std::size_t word = std::min(next.find(' '), next.size());
          EXPECT_GT(int(text.size() + 1 + word), columns)
              << "frame " << frames << ": «" << Cp1251ToUtf8(text) << "» / «" << Cp1251ToUtf8(next) << "»";
        }
      }
      // Nothing of the buffer is lost or added but the spaces rows break at.
      std::string buffer;
      for (int row = 0; row < ConsoleWindow::kRows; ++row) buffer += host.Shown()->RowText(row);
      std::erase(flowed, ' ');
      std::erase(buffer, ' ');
      EXPECT_EQ(flowed, buffer) << "frame " << frames;
    });
    EXPECT_EQ(RunProgram(host, StoryScenes()), 0);
    EXPECT_GT(frames, 40);
  }
}

TEST(Presenter, ScrollKeysOnlyScrollAndAWaitComesBackToTheCursor) {
  std::vector<HostEvent> script = {HostEvent::Scroll(ScrollCommand::kLineUp),
                                   HostEvent::Scroll(ScrollCommand::kLineUp),
                                   HostEvent::Scroll(ScrollCommand::kPageUp),
                                   HostEvent::Scroll(ScrollCommand::kTop),
                                   HostEvent::Scroll(ScrollCommand::kLineUp),
                                   HostEvent::Scroll(ScrollCommand::kPageDown),
                                   HostEvent::Scroll(ScrollCommand::kBottom),
                                   HostEvent::Scroll(ScrollCommand::kLineDown),
                                   HostEvent::Scroll(ScrollCommand::kLineUp),
                                   HostEvent::Key('x'),
                                   HostEvent::Key('x')};
  Console c(5, 20, script);
  for (int n = 0; n < 12; ++n) c.window.WriteLine(Cp("Строка номер " + std::to_string(n) + ", и еще."));
  std::vector<int> tops;
  c.host.OnPresent([&](const Frame& frame, const FrameChange&) { tops.push_back(frame.top); });
  c.Wait();
  // 12 lines of two rows each, then the cursor's blank row and 27 more blank buffer rows.
  const int text_rows = c.host.LastFrame().TextRows();
  EXPECT_EQ(text_rows, 24 + 28);
  const int at_cursor = 24 - 5 + 1;
  EXPECT_EQ(tops, (std::vector<int>{at_cursor, at_cursor - 1, at_cursor - 2, at_cursor - 7, 0, 0, 5,
                                    text_rows - 5, text_rows - 5, text_rows - 6}));
  // The least scroll that shows the cursor again brings it to the top of the view.
  c.Print({"еще строка"});
  EXPECT_EQ(c.Wait().top, 25);
}

TEST(Presenter, AResizeInTheMiddleOfAPassageShowsTheCursorWithTheTextAboveIt) {
  Console c(40, 117, Keys("x"));
  c.Print({"Первая строка отрывка, довольно длинная, чтобы при узкой ширине"});
  c.host.TypeAhead({HostEvent::Resize(20, 60)});
  for (int n = 0; n < 30; ++n) c.window.WriteLine(Cp("И еще одна строка " + std::to_string(n) + "."));
  const Frame& frame = c.Wait();
  EXPECT_TRUE(frame.flowed);
  EXPECT_EQ(frame.columns, 60);
  EXPECT_EQ(frame.cursor_row - frame.top, 19);  // the cursor on the last row, text above
  EXPECT_EQ(Cp1251ToUtf8(frame.ViewRow(18)), "И еще одна строка 29.");
}

TEST(Presenter, AfterShrinkingAndGrowingTheViewShowsTheTextAboveTheCursor) {
  struct Case {
    std::vector<std::pair<int, int>> sizes;  // rows, columns
  };
  const Case cases[] = {
      {{{12, 30}, {1, 1}, {15, 60}}},
      {{{16, 130}, {3, 130}, {16, 130}}},
      {{{24, 80}, {2, 10}, {24, 80}}},
  };
  for (const Case& c : cases) {
    std::vector<HostEvent> script;
    for (const auto& [rows, columns] : c.sizes) script.push_back(HostEvent::Resize(rows, columns));
    script.push_back(HostEvent::Key('x'));
    Console console(c.sizes.front().first, c.sizes.front().second, script);
    for (int n = 0; n < 30; ++n) console.window.WriteLine(Cp("Строка " + std::to_string(n) + "."));
    console.Wait();
    const Frame& frame = console.host.LastFrame();
    const auto [rows, columns] = c.sizes.back();
    EXPECT_EQ(frame.cursor_row - frame.top, rows - 1) << columns;
    EXPECT_EQ(Screen(frame).size(), std::size_t(rows - 1)) << columns;
    EXPECT_EQ(Cp1251ToUtf8(frame.ViewRow(rows - 2)), "Строка 29.") << columns;
  }
}

TEST(Presenter, TheChangeSaysWhatMovedAndWhatIsNew) {
  for (const auto& [rows, columns] : {std::pair(40, 117), std::pair(12, 40)}) {
    Console c(rows, columns, Keys("xx"));
    for (int n = 0; n < 45; ++n) c.window.WriteLine(Cp("Строка " + std::to_string(n) + "."));
    c.Wait();
    EXPECT_TRUE(c.host.LastChange().afresh);
    c.Print({"Новая 1.", "Новая 2.", "Новая 3."});
    const Frame& frame = c.Wait();
    const FrameChange& change = c.host.LastChange();
    EXPECT_FALSE(change.afresh);
    EXPECT_FALSE(change.title);
    EXPECT_EQ(change.text_shift, 3) << columns;
    int changed = 0;
    for (int row = 0; row < frame.rows; ++row) changed += change.view_rows[std::size_t(row)] ? 1 : 0;
    // The three new lines, and the cursor's blank row that came in below them: the rest
    // only moved.
    EXPECT_EQ(changed, 4) << columns;
    for (int row = 0; row < frame.rows; ++row) {
      if (!change.view_rows[std::size_t(row)]) continue;
      EXPECT_TRUE(frame.ViewRow(row).starts_with(Cp("Новая")) || row == frame.cursor_row - frame.top)
          << row << " " << Cp1251ToUtf8(frame.ViewRow(row)) << " top " << frame.top;
    }
    EXPECT_EQ(change.view_shift, 3) << columns;
  }
}

TEST(Presenter, AMenuOffersItsOptionsWithTheirKeys) {
  for (const int columns : {117, 20}) {
    Console c(40, columns, Keys("9xy"));
    c.Print({"Пауза."});
    c.Wait();
    EXPECT_TRUE(c.host.LastFrame().choices.empty());  // a pause offers nothing
    c.Print({"Что делать?", "1. Бежать", "2. Защищаться булками весом по", "0,8 кг булка", "3. Сидеть"});
    const Frame& menu = c.Wait(WaitHint::kMenu);
    ASSERT_EQ(menu.choices.size(), 3u) << columns;
    EXPECT_EQ(menu.choices[0].keys, "1");
    EXPECT_EQ(menu.choices[1].keys, "2");
    EXPECT_EQ(menu.choices[2].keys, "3");
    // The wrapped option takes every row of its text, and only those.
    const Choice& two = menu.choices[1];
    std::string text;
    for (int row = two.first_row; row < two.first_row + two.rows; ++row)
      text += std::string(menu.Text(row)) + " ";
    EXPECT_EQ(Cp1251ToUtf8(text), "2. Защищаться булками весом по 0,8 кг булка ") << columns;
    EXPECT_EQ(menu.ChoiceAt(two.first_row + two.rows - 1), &two);
    EXPECT_EQ(menu.ChoiceAt(menu.choices[0].first_row - 1), nullptr);  // the question
    // Asked again after a key it does not list, the menu offers the same options.
    const std::vector<Choice> first = menu.choices;
    c.Print({"И задумался Вася."});
    const Frame& again = c.Wait(WaitHint::kMenu, Asked::kAgain);
    ASSERT_EQ(again.choices.size(), 3u);
    EXPECT_EQ(again.choices[2].keys, "3");
  }
}

TEST(Presenter, MenusWithoutNumberedRowsOfferNothingAndTheNumberIsTyped) {
  Console c(40, 117, Keys("x") + Typed("13"));
  c.Print({"Под каким наперстком шарик: 1, 1 и 1? Или 0, если сдаетесь."});
  EXPECT_TRUE(c.Wait(WaitHint::kMenu).choices.empty());
  c.Print({"12. Книги", "13. Машину времени", "Введите номер."});
  c.window.ReadTypedLine();
  // The frame of the typed number's first wait.
  ASSERT_EQ(c.host.Presented(), 4);  // the wait, then each key of the line
}

// An option of the typed number types it and Enter, after a Backspace for each character
// typed so far, whatever was typed and taken back before.
TEST(Presenter, TheTypedNumbersOptionsTakeBackWhatIsTypedAndTypeTheNumberAndEnter) {
  Console c(40, 117, Keys("13") + std::vector{HostEvent::Key(kKeyBackspace)} + Typed("2"));
  c.Print({"12. Книги", "13. Машину времени", "Введите номер."});
  std::vector<std::string> typed;
  std::vector<std::vector<std::string>> keys;
  c.host.OnPresent([&](const Frame& frame, const FrameChange&) {
    typed.emplace_back(c.window.TypedSoFar());
    keys.emplace_back();
    for (const Choice& choice : frame.choices) keys.back().push_back(choice.keys);
  });
  EXPECT_EQ(c.window.ReadTypedLine(WaitHint::kNumber), "12");
  EXPECT_EQ(typed, (std::vector<std::string>{"", "1", "13", "1", "12"}));
  const std::vector<std::vector<std::string>> expected = {
      {"12\r", "13\r"},     {"\b12\r", "\b13\r"},     {"\b\b12\r", "\b\b13\r"},
      {"\b12\r", "\b13\r"}, {"\b\b12\r", "\b\b13\r"},
  };
  EXPECT_EQ(keys, expected);
  EXPECT_TRUE(c.window.TypedSoFar().empty());
}

TEST(Presenter, TheFrameSaysTheStateAndTheExitCode) {
  struct Case {
    const char* name;
    std::vector<HostEvent> script;
    FrameState last;
    int code;
    SceneTable scenes = StoryScenes();
  };
  const Case cases[] = {
      {"the break key",
       {HostEvent::Key(' '), HostEvent::Break(), HostEvent::Close()},
       FrameState::kFinished,
       255},
      {"closed in play", {HostEvent::Key(' '), HostEvent::Close()}, FrameState::kWaiting, 255},
      {"a run-time error", Keys("  "), FrameState::kError, 106, test_support::FailingScenes()},
      {"the happy ending", story::HappyEndingScript() + std::vector{HostEvent::Close()},
       FrameState::kFinished, 0},
  };
  for (const Case& c : cases) {
    ScriptedHost host(c.script);
    int code_shown = -1;  // what the window would end with, as the last frame showed
    host.OnPresent([&](const Frame&, const FrameChange&) { code_shown = host.Shown()->ExitCode(); });
    EXPECT_EQ(RunProgram(host, c.scenes), c.code) << c.name;
    EXPECT_EQ(code_shown, c.code) << c.name;
    EXPECT_EQ(host.LastFrame().state, c.last) << c.name;
  }
}

}  // namespace
}  // namespace kvarbunya
