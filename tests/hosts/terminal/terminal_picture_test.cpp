// What the terminal console shows, painted into a grid and compared as text: the frame,
// the view, the scroll bars, the caret and the error box on terminals of several sizes,
// with and without Unicode; and the scroll that takes the terminal from one picture to
// the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/console_window.h"
#include "console/cp1251.h"
#include "console/host.h"
#include "console/runtime_error.h"
#include "console/story_text.h"
#include "hosts/terminal/grid.h"
#include "hosts/terminal/layout.h"
#include "hosts/terminal/picture.h"
#include "tests/support/terminal_frames_host.h"

namespace kvarbunya {
namespace {

// A host that paints the frame it is given at every wait, as the terminal console
// would on a terminal of the given size, and answers with a scroll where told to, else
// a key. Scrolls told to come together reach the window with no picture between them,
// as the terminal paints only once nothing more is waiting.
class PaintingHost final : public test_support::TerminalFramesHost {
 public:
  PaintingHost(int rows, int columns, bool utf8 = true)
      : TerminalFramesHost(LayOutFrame(rows, columns)), rows_(rows), columns_(columns), utf8_(utf8) {}

  HostEvent WaitEvent(WaitKind) override {
    if (together_ > 0) {
      --together_;
      return HostEvent::Scroll(scrolling_);
    }
    pictures_.push_back(Paint());
    changes_.push_back(TakeMoves());
    if (scrolls_.empty()) return HostEvent::Key(' ');
    scrolling_ = scrolls_.front().first;
    together_ = scrolls_.front().second - 1;
    scrolls_.pop_front();
    return HostEvent::Scroll(scrolling_);
  }
  // `together` scrolls by `command` answer the next waits, the first after a picture.
  void Scroll(ScrollCommand command, int together = 1) { scrolls_.emplace_back(command, together); }
  TerminalPicture Paint(const ErrorBoxLayout* box = nullptr) const {
    return PaintPicture(rows_, columns_, ShownFrame(), Layout(), box, utf8_);
  }
  void PaintInto(TerminalPicture& picture, const ErrorBoxLayout* box = nullptr) const {
    PaintPicture(picture, rows_, columns_, ShownFrame(), Layout(), box, utf8_);
  }
  const TerminalPicture& LastWait(std::size_t back = 0) const {
    return pictures_[pictures_.size() - 1 - back];
  }
  // What the frames say of the view from the picture before it to that one.
  const ViewChange& Change(std::size_t back = 0) const { return changes_[changes_.size() - 1 - back]; }

 private:
  int rows_;
  int columns_;
  bool utf8_;
  std::deque<std::pair<ScrollCommand, int>> scrolls_;
  ScrollCommand scrolling_ = ScrollCommand::kLineDown;
  int together_ = 0;
  std::vector<TerminalPicture> pictures_;
  std::vector<ViewChange> changes_;
};

// The picture at the wait after `lines` are printed on a fresh window.
template <typename Lines>
TerminalPicture PictureAtWait(int rows, int columns, const Lines& lines, bool utf8 = true) {
  PaintingHost host(rows, columns, utf8);
  ConsoleWindow window(host);
  for (const auto& line : lines) window.WriteLine(line);
  window.WaitForKey();
  return host.LastWait();
}

const std::vector<std::string_view> kTitleScreen = {
    "        ЗАГЛАВИЕ"_line,
    "Вторая строка картинки: просто текст без слов сюжета."_line,
};

// Numbered lines, each longer than a terminal of 80 columns shows.
std::vector<std::string> LongLines(int count, int first = 1) {
  std::vector<std::string> lines;
  for (int i = first; i < first + count; ++i) {
    lines.push_back("Line " + std::to_string(i) +
                    " of the text, which goes on and on until it ends somewhere past column 80.");
  }
  return lines;
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST(TerminalPicture, FrameAt120By44StandsInTheMiddle) {
  const TerminalPicture picture = PictureAtWait(44, 120, kTitleScreen);
  std::string expected = "\n";  // the row above the frame
  expected +=
      R"(┌─────────────────────────────────────────────── Кварбуня. Версия 1.5 ─────────────────────────────────────────────[×]┐
│        ЗАГЛАВИЕ                                                                                                     │
│Вторая строка картинки: просто текст без слов сюжета.                                                                │
)";
  for (int row = 4; row < 42; ++row) expected += "│" + std::string(117, ' ') + "│\n";
  expected +=
      R"(└─ F10, F12 — закрыть ────────────────────────────────────────────────────────────────────────────────────────────────┘
)";
  expected += "\n";  // and the one below it
  EXPECT_EQ(picture.grid.ToString(), expected);
  // The title and the close box are bold; nothing else stands out.
  const std::string attributes = picture.grid.AttributesToString();
  EXPECT_EQ(attributes, "\n" + std::string(48, ' ') + std::string(22, 'b') + std::string(45, ' ') + "bbb\n" +
                            std::string(42, '\n'));
  // The caret waits below the text, at the start of the row.
  EXPECT_EQ(picture.grid.Caret(), (GridPosition{4, 1}));
  EXPECT_EQ(picture.view, (ShownView{2, 40}));
}

TEST(TerminalPicture, WrappedLinesAndTheirNoticeAt80By24) {
  const TerminalPicture picture = PictureAtWait(24, 80, LongLines(30));
  EXPECT_EQ(picture.grid.ToString(),
            R"(┌──────────────────────────── Кварбуня. Версия 1.5 ─────────────────────────[×]┐
│80.                                                                          ▲│
│Line 21 of the text, which goes on and on until it ends somewhere past column░│
│80.                                                                          ░│
│Line 22 of the text, which goes on and on until it ends somewhere past column░│
│80.                                                                          ░│
│Line 23 of the text, which goes on and on until it ends somewhere past column░│
│80.                                                                          ░│
│Line 24 of the text, which goes on and on until it ends somewhere past column░│
│80.                                                                          ░│
│Line 25 of the text, which goes on and on until it ends somewhere past column░│
│80.                                                                          ░│
│Line 26 of the text, which goes on and on until it ends somewhere past column░│
│80.                                                                          █│
│Line 27 of the text, which goes on and on until it ends somewhere past column█│
│80.                                                                          █│
│Line 28 of the text, which goes on and on until it ends somewhere past column█│
│80.                                                                          █│
│Line 29 of the text, which goes on and on until it ends somewhere past column█│
│80.                                                                          ░│
│Line 30 of the text, which goes on and on until it ends somewhere past column░│
│80.                                                                          ░│
│                                                                             ▼│
└─ F10, F12 — закрыть ────────────────────── Строки перенесены по ширине окна ─┘
)");
  // The least scroll that shows the cursor: it waits on the view's last row.
  EXPECT_EQ(picture.grid.Caret(), (GridPosition{22, 1}));
  EXPECT_EQ(picture.view, (ShownView{1, 22}));
}

// Words of a made-up passage, each line longer than the narrow terminals below.
std::vector<std::string> Passage() {
  return {
      "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen",
      "a-word-far-too-long-for-the-view-which-has-to-be-cut-where-the-view-ends then more",
      "short",
      "sixteen seventeen eighteen nineteen twenty twenty-one twenty-two twenty-three",
  };
}

// On narrow terminals every character shows, wrapped; Page Up only scrolls, and the next
// wait scrolls back by the least that shows the cursor.
TEST(TerminalPicture, WrappedAt60By20And40By12) {
  struct Case {
    int rows, columns;
    const char* at_wait;
    const char* paged_up;
  };
  const Case cases[] = {
      {20, 60, R"(┌────────────────── Кварбуня. Версия 1.5 ───────────────[×]┐
│one two three four five six seven eight nine ten eleven  ▲│
│twelve thirteen fourteen fifteen                         █│
│a-word-far-too-long-for-the-view-which-has-to-be-cut-wher█│
│e-the-view-ends then more                                █│
│short                                                    █│
│sixteen seventeen eighteen nineteen twenty twenty-one    █│
│twenty-two twenty-three                                  █│
│                                                         █│
│                                                         ░│
│                                                         ░│
│                                                         ░│
│                                                         ░│
│                                                         ░│
│                                                         ░│
│                                                         ░│
│                                                         ░│
│                                                         ░│
│                                                         ▼│
└─ F10, F12 — закрыть ── Строки перенесены по ширине окна ─┘
)",
       nullptr},
      {12, 40, R"(┌──────── Кварбуня. Версия 1.5 ─────[×]┐
│eight nine ten eleven twelve thirteen▲│
│fourteen fifteen                     ░│
│a-word-far-too-long-for-the-view-whic█│
│h-has-to-be-cut-where-the-view-ends  █│
│then more                            ░│
│short                                ░│
│sixteen seventeen eighteen nineteen  ░│
│twenty twenty-one twenty-two         ░│
│twenty-three                         ░│
│                                     ▼│
└─ F10, F12 — закрыть ─────── Перенос ─┘
)",
       R"(┌──────── Кварбуня. Версия 1.5 ─────[×]┐
│one two three four five six seven    ▲│
│eight nine ten eleven twelve thirteen█│
│fourteen fifteen                     █│
│a-word-far-too-long-for-the-view-whic░│
│h-has-to-be-cut-where-the-view-ends  ░│
│then more                            ░│
│short                                ░│
│sixteen seventeen eighteen nineteen  ░│
│twenty twenty-one twenty-two         ░│
│twenty-three                         ▼│
└─ F10, F12 — закрыть ─────── Перенос ─┘
)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.columns));
    PaintingHost host(c.rows, c.columns);
    ConsoleWindow window(host);
    for (const std::string& line : Passage()) window.WriteLine(line);
    window.WaitForKey();
    EXPECT_EQ(host.LastWait().grid.ToString(), c.at_wait);
    EXPECT_TRUE(host.LastWait().grid.Caret().has_value());
    if (c.paged_up == nullptr) continue;
    host.Scroll(ScrollCommand::kPageUp);  // as far as the top: one row
    window.WaitForKey();
    EXPECT_EQ(host.LastWait().grid.ToString(), c.paged_up);
    EXPECT_FALSE(host.LastWait().grid.Caret().has_value()) << "the cursor scrolled out of view";
    window.WaitForKey();
    EXPECT_EQ(host.LastWait().grid.ToString(), c.at_wait) << "the next wait: back at the cursor";
  }
}

// Narrower than the buffer, a sentence the story printed over two rows runs on from
// one row of the view to the next, broken only between words, as the frame flows it.
TEST(TerminalPicture, SentencesRunOnAcrossTheBuffersRows) {
  const std::vector<std::string_view> lines = {
      "Он купил дом на"_line,
      "Мальдивах и вертолет, а потом еще и яхту с парусом."_line,
      "- А мне? - спросил Вася."_line,
  };
  EXPECT_EQ(PictureAtWait(8, 40, lines).grid.ToString(), R"(┌──────── Кварбуня. Версия 1.5 ─────[×]┐
│Он купил дом на Мальдивах и вертолет,▲│
│а потом еще и яхту с парусом.        █│
│- А мне? - спросил Вася.             ░│
│                                     ░│
│                                     ░│
│                                     ▼│
└─ F10, F12 — закрыть ─────── Перенос ─┘
)");
}

TEST(TerminalPicture, WithoutUnicodeTheThumbsAreReverseBlanksAndTheCloseBoxPlain) {
  const TerminalPicture unicode = PictureAtWait(24, 80, LongLines(30));
  const TerminalPicture plain = PictureAtWait(24, 80, LongLines(30), false);
  EXPECT_EQ(plain.grid.ToString(), Replaced(Replaced(unicode.grid.ToString(), "█", " "), "[×]", "[X]"));
  // Reverse video exactly where the thumbs were drawn; the bold stays.
  std::string thumbs;
  const std::string text = unicode.grid.ToString();
  const std::string bold = unicode.grid.AttributesToString();
  std::size_t bold_at = 0;
  for (std::size_t at = 0; at < text.size();) {
    const bool thumb = text.compare(at, 3, "█") == 0;
    const bool end_of_row = text[at] == '\n';
    thumbs += thumb ? 'r' : end_of_row ? '\n' : bold_at < bold.size() && bold[bold_at] == 'b' ? 'b' : ' ';
    if (end_of_row) {
      bold_at = bold.find('\n', bold_at) + 1;
    } else if (bold_at < bold.size() && bold[bold_at] != '\n') {
      ++bold_at;
    }
    const auto byte = static_cast<unsigned char>(text[at]);
    at += byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
  }
  std::string trimmed;
  for (std::size_t start = 0; start < thumbs.size();) {
    const std::size_t end = thumbs.find('\n', start);
    std::string row = thumbs.substr(start, end - start);
    row.erase(row.find_last_not_of(' ') + 1);
    trimmed += row + '\n';
    start = end + 1;
  }
  EXPECT_EQ(plain.grid.AttributesToString(), trimmed);
  EXPECT_NE(trimmed.find('r'), std::string::npos);
}

TEST(TerminalPicture, TheSmallestFrameAndTheViewAlone) {
  const TerminalPicture framed = PictureAtWait(5, 20, kTitleScreen);
  EXPECT_EQ(framed.grid.ToString(), R"(┌─ Кварбуня. … ─[×]┐
│текст без слов   ▲│
│сюжета.          █│
│                 ▼│
└─ F10, F12 ───────┘
)");
  EXPECT_EQ(framed.grid.Caret(), (GridPosition{3, 1}));
  const TerminalPicture plain = PictureAtWait(5, 20, kTitleScreen, false);
  EXPECT_EQ(plain.grid.ToString(), R"(┌─ Кварбуня. … ─[X]┐
│текст без слов   ▲│
│сюжета.           │
│                 ▼│
└─ F10, F12 ───────┘
)");
  EXPECT_EQ(plain.grid.AttributesToString(), "  bbbbbbbbbbbbb bbb\n\n                  r\n\n\n");
  // Too low for a frame: the view alone, from the first cell, its lines wrapped too.
  const TerminalPicture bare = PictureAtWait(3, 30, kTitleScreen);
  EXPECT_EQ(bare.grid.ToString(), R"(Вторая строка картинки: просто
текст без слов сюжета.

)");
  EXPECT_EQ(bare.grid.Caret(), (GridPosition{2, 0}));
}

TEST(TerminalPicture, TheErrorBoxOverTheWindowHidesTheCaret) {
  PaintingHost host(24, 80);
  ConsoleWindow window(host);
  for (const std::string_view line : kTitleScreen) window.WriteLine(line);
  window.WaitForKey();
  const std::wstring message = L"Runtime error 101 at 0001:0002.";
  const ErrorBoxLayout box = LayOutErrorBox(24, 80, message);
  const TerminalPicture picture = host.Paint(&box);
  EXPECT_EQ(picture.grid.ToString(),
            R"(┌──────────────────────────── Кварбуня. Версия 1.5 ─────────────────────────[×]┐
│        ЗАГЛАВИЕ                                                             ▲│
│Вторая строка картинки: просто текст без слов сюжета.                        █│
│                                                                             █│
│                                                                             █│
│                                                                             █│
│                                                                             █│
│                                                                             █│
│                                                                             █│
│                  ┌──────────────── Ошибка ────────────────┐                 █│
│                  │                                        │                 █│
│                  │   ✖   Runtime error 101 at 0001:0002.  │                 █│
│                  │                                        │                 █│
│                  │                 [ OK ]                 │                 ░│
│                  └────────────────────────────────────────┘                 ░│
│                                                                             ░│
│                                                                             ░│
│                                                                             ░│
│                                                                             ░│
│                                                                             ░│
│                                                                             ░│
│                                                                             ░│
│                                                                             ▼│
└─ F10, F12 — закрыть ────────────────────── Строки перенесены по ширине окна ─┘
)");
  // The caption bold, the stop sign and the button bold and reversed.
  const std::string attributes = picture.grid.AttributesToString();
  std::vector<std::string> rows;
  for (std::size_t start = 0; start < attributes.size(); start = attributes.find('\n', start) + 1) {
    rows.push_back(attributes.substr(start, attributes.find('\n', start) - start));
  }
  EXPECT_EQ(rows[9], std::string(36, ' ') + "bbbbbbbb");
  EXPECT_EQ(rows[11], std::string(22, ' ') + "RRR");
  EXPECT_EQ(rows[13], std::string(37, ' ') + "RRRRRR");
  // Where the terminal shows no Unicode, the sign's mark is a plain X.
  PaintingHost plain(24, 80, false);
  ConsoleWindow plain_window(plain);
  const std::string plain_text = plain.Paint(&box).grid.ToString();
  EXPECT_NE(plain_text.find("   X   Runtime error 101 at 0001:0002.  "), std::string::npos) << plain_text;
  EXPECT_FALSE(picture.grid.Caret().has_value());
  EXPECT_FALSE(picture.view.has_value()) << "nothing under a box may scroll";

  // On a terminal too small for the message: what fits, and the button.
  PaintingHost no_window(5, 20);
  const ErrorBoxLayout small = LayOutErrorBox(5, 20, message);
  EXPECT_EQ(no_window.Paint(&small).grid.ToString(), R"(┌───── Ошибка ─────┐
│                  │
│  Runtime error   │
│      [ OK ]      │
└──────────────────┘
)");
}

// The game paints each picture into the one before it: what that held shows nowhere.
TEST(TerminalPicture, PaintedOverTheLastOneAsPaintedAfresh) {
  PaintingHost host(24, 80);
  ConsoleWindow window(host);
  for (const std::string_view line : kTitleScreen) window.WriteLine(line);
  window.WaitForKey();
  const ErrorBoxLayout box = LayOutErrorBox(24, 80, L"Runtime error 101 at 0001:0002.");
  PaintingHost smaller(5, 20);
  TerminalPicture picture = smaller.Paint();
  host.PaintInto(picture, &box);  // another size, and a box over the window
  EXPECT_EQ(picture.grid, host.Paint(&box).grid);
  EXPECT_FALSE(picture.view.has_value());
  host.PaintInto(picture);  // the box gone: the view and the caret again
  const TerminalPicture afresh = host.Paint();
  EXPECT_EQ(picture.grid, afresh.grid);
  EXPECT_EQ(picture.view, afresh.view);
  ASSERT_TRUE(afresh.grid.Caret().has_value());
}

// At the end the story is left on the terminal's normal screen: on a narrow terminal
// flowed to its width, broken only between words, so that the terminal cuts no row; on
// a wide one, the buffer's rows as they are. The blank rows after the cursor are left out.
TEST(TerminalStory, FlowedToANarrowTerminalsWidth) {
  PaintingHost host(24, 80);
  ConsoleWindow window(host);
  const std::vector<std::string_view> lines = {
      "Он купил дом на"_line,
      "Мальдивах и вертолет, а потом еще и яхту с парусом."_line,
      "",
      "- А мне? - спросил Вася."_line,
  };
  for (const std::string_view line : lines) window.WriteLine(line);
  const auto utf8 = [](const std::vector<std::string>& rows) {
    std::vector<std::string> out;
    for (const std::string& row : rows) out.push_back(Cp1251ToUtf8(row));
    return out;
  };
  EXPECT_EQ(utf8(StoryToLeave(window, 30)),
            (std::vector<std::string>{"Он купил дом на Мальдивах и", "вертолет, а потом еще и яхту с",
                                      "парусом.", "", "- А мне? - спросил Вася."}));
  EXPECT_EQ(
      utf8(StoryToLeave(window, 120)),
      (std::vector<std::string>{"Он купил дом на", "Мальдивах и вертолет, а потом еще и яхту с парусом.", "",
                                "- А мне? - спросил Вася."}));
}

TEST(TerminalGrid, DrawingIsClippedToTheGrid) {
  TerminalGrid grid(3, 5);
  grid.Put(-1, 0, L'x');
  grid.Put(0, 5, L'x');
  grid.PutText(1, 3, L"abcd", kCellBold);  // runs off the right edge
  grid.PutText(2, -2, L"xyz");             // starts off the left edge
  grid.DrawBorder(0, 0, 1, 5);             // too low for a border: nothing
  EXPECT_EQ(grid.ToString(), "\n   ab\nz\n");
  EXPECT_EQ(grid.AttributesToString(), "\n   bb\n\n");
  EXPECT_EQ(grid.At(1, 4), (GridCell{L'b', kCellBold}));
  EXPECT_EQ(grid.At(7, 7), GridCell{});
  grid.Fill(0, 0, 9, 9, GridCell{L'.', kCellReverse});
  grid.DrawBorder(0, 1, 3, 2);
  EXPECT_EQ(grid.ToString(), ".┌┐..\n.││..\n.└┘..\n");
}

// A picture is painted into the grid of the one before it: reset, the grid is as a new
// one, whatever was drawn on it and whatever its size was.
TEST(TerminalGrid, ResetIsAsNewAtEverySize) {
  struct Case {
    int rows;
    int columns;
  };
  TerminalGrid grid(4, 6);
  for (const Case& size :
       {Case{4, 6}, Case{4, 6}, Case{2, 9}, Case{5, 3}, Case{0, 4}, Case{3, 1}, Case{-1, 2}}) {
    grid.Fill(0, 0, 9, 9, GridCell{L'#', kCellBold | kCellReverse});
    grid.SetCaret(GridPosition{1, 1});
    grid.Reset(size.rows, size.columns);
    EXPECT_EQ(grid, TerminalGrid(size.rows, size.columns)) << size.rows << " x " << size.columns;
  }
}

TEST(TerminalGrid, AlternateCharactersWhereTheLocaleLacksThem) {
  struct Case {
    wchar_t character;
    char with_unicode, without;
  };
  const Case cases[] = {
      {L'─', 'q', 'q'}, {L'│', 'x', 'x'}, {L'┌', 'l', 'l'}, {L'┐', 'k', 'k'},
      {L'└', 'm', 'm'}, {L'┘', 'j', 'j'}, {L'▲', 0, '-'},   {L'▼', 0, '.'},
      {L'◄', 0, ','},   {L'►', 0, '+'},   {L'░', 0, 'a'},   {L'█', 0, 0},
      {L'×', 0, 0},     {L'Я', 0, 0},     {L'q', 0, 0},     {L' ', 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.character));
    EXPECT_EQ(AlternateCharacter(c.character, true), c.with_unicode);
    EXPECT_EQ(AlternateCharacter(c.character, false), c.without);
  }
}

// What the terminal shows after `before` is scrolled as `scroll` says.
TerminalGrid Scrolled(const TerminalGrid& before, const TerminalScroll& scroll) {
  TerminalGrid out = before;
  for (int row = scroll.first_row; row < scroll.first_row + scroll.rows; ++row) {
    const int from = row + scroll.shift;
    const bool inside = from >= scroll.first_row && from < scroll.first_row + scroll.rows;
    for (int column = 0; column < before.Columns(); ++column) {
      const GridCell cell = inside ? before.At(from, column) : GridCell{};
      out.Put(row, column, cell.character, cell.attributes);
    }
  }
  return out;
}

// The rows where two grids differ.
std::vector<int> RowsThatDiffer(const TerminalGrid& a, const TerminalGrid& b) {
  std::vector<int> rows;
  for (int row = 0; row < a.Rows(); ++row) {
    for (int column = 0; column < a.Columns(); ++column) {
      if (a.At(row, column) != b.At(row, column)) {
        rows.push_back(row);
        break;
      }
    }
  }
  return rows;
}

// Lines unlike each other, so that drawing them in place never costs less: flowed to 77
// columns, each is three rows, its number and then its one long word cut.
std::string UnlikeLine(int i) {
  return "Line " + std::to_string(i) + " " + std::string(90, char('a' + i % 26)) + ".";
}

TEST(TerminalScroll, ANewLineScrollsTheTextByTheFramesShift) {
  struct Case {
    int rows, columns;
    int shift;  // as the frames say
  };
  for (const Case& c : {Case{44, 120, 1}, Case{24, 120, 1}, Case{24, 80, 3}}) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.columns));
    PaintingHost host(c.rows, c.columns);
    ConsoleWindow window(host);
    for (int i = 1; i <= 45; ++i) window.WriteLine(UnlikeLine(i));
    window.WaitForKey();
    const TerminalPicture before = host.LastWait();
    window.WriteLine(UnlikeLine(46));
    window.WaitForKey();
    const TerminalPicture now = host.LastWait();

    EXPECT_EQ(host.Change().shift, c.shift);
    const TerminalScroll scroll = CheapestScroll(before, now, host.Change());
    // The blank row with the caret stays where it is; the text above it moves up.
    const FrameLayout layout = LayOutFrame(c.rows, c.columns);
    EXPECT_EQ(scroll, (TerminalScroll{layout.view_row, layout.view_rows - 1, c.shift}))
        << scroll.first_row << " " << scroll.rows << " " << scroll.shift;
    const std::vector<int> left = RowsThatDiffer(Scrolled(before.grid, scroll), now.grid);
    // The new line's rows; with a bar, also the rows where the thumb moved.
    EXPECT_EQ(left.back(), layout.view_row + layout.view_rows - 2);
    if (!layout.vertical.shown) {
      EXPECT_EQ(left.size(), 1u);
    }
  }
}

TEST(TerminalScroll, RepeatingTextTakesTheWayThatLeavesLeastToDraw) {
  // Six lines, then three, again and again. After the six once more the view looks as
  // it did three rows lower down: a scroll down by three leaves three rows to draw,
  // where the frames' shift, six, would leave six. After all nine it looks as it did
  // but for the bar's thumb, which is drawn where it stands.
  struct Case {
    const char* what;
    int lines;
    int frames_shift, shift;
  };
  std::vector<std::string> round;
  for (char c = 'a'; c < 'g'; ++c) round.push_back(std::string(70, c));
  for (char c = 'x'; c <= 'z'; ++c) round.push_back(std::string(50, c));
  for (const Case& c : {Case{"the six again", 6, 6, -3}, Case{"the whole round again", 9, 9, 0}}) {
    SCOPED_TRACE(c.what);
    PaintingHost host(24, 120);
    ConsoleWindow window(host);
    for (int i = 0; i < 4; ++i) {
      for (const std::string& line : round) window.WriteLine(line);
    }
    window.WaitForKey();
    const TerminalPicture before = host.LastWait();
    for (int i = 0; i < c.lines; ++i) window.WriteLine(round[std::size_t(i)]);
    window.WaitForKey();
    const TerminalPicture now = host.LastWait();

    EXPECT_EQ(host.Change().shift, c.frames_shift);
    const TerminalScroll scroll = CheapestScroll(before, now, host.Change());
    EXPECT_EQ(scroll.shift, c.shift);
    const TerminalScroll frames{1, 22, c.frames_shift};
    EXPECT_LT(RowsThatDiffer(Scrolled(before.grid, scroll), now.grid).size(),
              RowsThatDiffer(Scrolled(before.grid, frames), now.grid).size());
  }
}

TEST(TerminalScroll, ALineUpScrollsTheTerminalDown) {
  struct Case {
    int columns;
    const char* top;  // the row that came into view
  };
  // 31 rows on 22: the view starts at "Line 10"; flowed, at the second half of "Line 20".
  for (const Case& c : {Case{120, "\n│Line 9 of "}, Case{80, "\n│Line 20 of "}}) {
    SCOPED_TRACE(c.columns);
    PaintingHost host(24, c.columns);
    ConsoleWindow window(host);
    for (const std::string& line : LongLines(30)) window.WriteLine(line);
    host.Scroll(ScrollCommand::kLineUp);
    window.WaitForKey();
    const TerminalPicture& before = host.LastWait(1);
    const TerminalPicture& now = host.LastWait();
    EXPECT_EQ(host.Change().shift, -1);
    const TerminalScroll scroll = CheapestScroll(before, now, host.Change());
    EXPECT_EQ(scroll.shift, -1);
    // Left to draw: the row that came into view on top, and the bar's cells.
    const std::vector<int> left = RowsThatDiffer(Scrolled(before.grid, scroll), now.grid);
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left.front(), 1);
    const std::string text = now.grid.ToString();
    EXPECT_EQ(text.find(c.top), text.find('\n'));
  }
}

// A wheel's notch is three scrolls, each presented, and one picture after them: the
// frames' shifts add up to the scroll that leaves only the three rows on top to draw.
TEST(TerminalScroll, ScrollsThatComeTogetherAddUp) {
  for (const int columns : {120, 80}) {
    SCOPED_TRACE(columns);
    PaintingHost host(24, columns);
    ConsoleWindow window(host);
    for (int i = 1; i <= 30; ++i) window.WriteLine(UnlikeLine(i));
    host.Scroll(ScrollCommand::kLineUp, 3);
    host.Scroll(ScrollCommand::kLineDown, 2);
    window.WaitForKey();
    EXPECT_EQ(host.Change(1).shift, -3);
    EXPECT_EQ(host.Change().shift, 2);
    const TerminalPicture& before = host.LastWait(2);
    const TerminalPicture& now = host.LastWait(1);
    const TerminalScroll scroll = CheapestScroll(before, now, host.Change(1));
    EXPECT_EQ(scroll, (TerminalScroll{1, 22, -3}));
    std::vector<int> left = RowsThatDiffer(Scrolled(before.grid, scroll), now.grid);
    EXPECT_EQ(std::vector<int>(left.begin(), left.begin() + 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(CheapestScroll(now, host.LastWait(), host.Change()), (TerminalScroll{1, 22, 2}));
  }
}

TEST(TerminalScroll, NoScrollWhereTheTerminalCannotGetThereByOne) {
  PaintingHost host(24, 120);
  ConsoleWindow window(host);
  for (const std::string& line : LongLines(30)) window.WriteLine(line);
  window.WaitForKey();
  const TerminalPicture before = host.LastWait();
  const ViewChange up_one{true, 1, {}};  // every row changed, as far as the frames know
  EXPECT_EQ(CheapestScroll(before, before, up_one), TerminalScroll{}) << "nothing changed";

  const ErrorBoxLayout box = LayOutErrorBox(24, 120, L"Runtime error 101 at 0001:0002.");
  EXPECT_EQ(CheapestScroll(before, host.Paint(&box), up_one), TerminalScroll{}) << "a box over the view";
  EXPECT_EQ(CheapestScroll(host.Paint(&box), before, up_one), TerminalScroll{})
      << "a box over what the terminal shows";

  PaintingHost larger(30, 120);
  ConsoleWindow other(larger);
  for (const std::string& line : LongLines(31)) other.WriteLine(line);
  other.WaitForKey();
  EXPECT_EQ(CheapestScroll(before, larger.LastWait(), up_one), TerminalScroll{}) << "another size";
  window.WriteLine("Line 31 of the text.");
  window.WaitForKey();
  EXPECT_EQ(CheapestScroll(before, host.LastWait(), ViewChange{false, 1, {}}), TerminalScroll{})
      << "a frame afresh: what moved is not known";
}

// What drawing the view of `now` over `shown` costs, cell by cell: a cell each, and a
// move of 6 to each run of changed cells further than 6 from the last.
int CellByCellCost(const TerminalGrid& shown, const TerminalGrid& now, const ShownView& view) {
  int cost = 0;
  for (int row = view.first_row; row < view.first_row + view.rows; ++row) {
    int same = 6;
    for (int column = 0; column < now.Columns(); ++column) {
      if (shown.At(row, column) == now.At(row, column)) {
        ++same;
      } else {
        cost += 1 + std::min(same, 6);
        same = 0;
      }
    }
  }
  return cost;
}

// What the terminal's view costs to draw after `scroll`, cell by cell; a scroll costs 20 more.
int CostAfter(const TerminalPicture& before, const TerminalPicture& now, const TerminalScroll& scroll) {
  return (scroll.shift != 0 ? 20 : 0) + CellByCellCost(Scrolled(before.grid, scroll), now.grid, *now.view);
}

TEST(TerminalScroll, NeverDearerThanDrawingOrTheFramesShiftCountedCellByCell) {
  // Lines from a few, so that text repeats at every distance, printed a few at a time
  // with the view scrolled now and then, wide and flowed. Whatever the painter takes,
  // counted cell by cell it costs no more than drawing the view where it stands, nor
  // than scrolling by the frames' shift the whole view or the view without the rows at
  // either end that stay.
  const std::vector<std::string> lines = {
      "1. Убежать",          std::string(70, 'a'),  "",
      std::string(115, 'b'), "Что же делать Васе?", std::string(30, 'c') + " " + std::string(60, 'd')};
  const ScrollCommand commands[] = {ScrollCommand::kLineUp, ScrollCommand::kPageUp, ScrollCommand::kLineDown};
  std::size_t by_another = 0;  // scrolls by another shift than the frames'
  for (const auto& [rows, columns] : {std::pair{44, 120}, {24, 80}, {24, 120}, {12, 50}}) {
    SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns));
    std::mt19937 random(7);
    PaintingHost host(rows, columns);
    ConsoleWindow window(host);
    for (int wait = 0; wait < 60; ++wait) {
      for (int i = int(random() % 7); i > 0; --i) window.WriteLine(lines[random() % lines.size()]);
      if (random() % 4 == 0) host.Scroll(commands[random() % 3]);
      window.WaitForKey();
    }
    std::size_t scrolled = 0;
    for (std::size_t back = 0; back + 1 < 60; ++back) {
      SCOPED_TRACE("picture " + std::to_string(back) + " from the end");
      const TerminalPicture& before = host.LastWait(back + 1);
      const TerminalPicture& now = host.LastWait(back);
      const ViewChange& change = host.Change(back);
      const TerminalScroll taken = CheapestScroll(before, now, change);
      const int cost = CostAfter(before, now, taken);
      EXPECT_LE(cost, CostAfter(before, now, {})) << "drawn where it stands";
      const ShownView& view = *now.view;
      const std::vector<int> differ = RowsThatDiffer(before.grid, now.grid);
      const auto stays = [&](int row) { return std::ranges::find(differ, row) == differ.end(); };
      int top = 0, bottom = 0;
      while (top < view.rows && stays(view.first_row + top)) ++top;
      if (top == view.rows) continue;
      while (stays(view.first_row + view.rows - 1 - bottom)) ++bottom;
      for (const auto& [first_row, region_rows] : {std::pair{view.first_row, view.rows},
                                                   {view.first_row, view.rows - bottom},
                                                   {view.first_row + top, view.rows - top},
                                                   {view.first_row + top, view.rows - top - bottom}}) {
        if (change.shift == 0 || change.shift >= region_rows || -change.shift >= region_rows) continue;
        EXPECT_LE(cost, CostAfter(before, now, {first_row, region_rows, change.shift}))
            << "the frames' shift over rows " << first_row << " to " << first_row + region_rows - 1;
      }
      if (taken.shift != 0) ++scrolled;
      if (taken.shift != 0 && taken.shift != change.shift) ++by_another;
    }
    EXPECT_GT(scrolled, 0u) << "the road never scrolls: it tries nothing";
  }
  EXPECT_GT(by_another, 0u) << "the repeating text never scrolls by another shift than the frames'";
}

}  // namespace
}  // namespace kvarbunya
