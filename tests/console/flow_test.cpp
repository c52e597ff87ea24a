// Which rows of the story make one paragraph where the text flows to a narrow view,
// decided from the story as printed: every pair of lines printed one after the other
// with no wait between them.
#include "console/flow.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/cp1251.h"
#include "scenes/scenes.h"
#include "tools/story/story_explorer.h"

namespace kvarbunya {
namespace {

using Pair = std::pair<std::string, std::string>;  // UTF-8

// Every pair of lines printed one after the other within a passage, on every road. A
// typed line's echo (the first line after a typed key) is no story line.
std::set<Pair> StoryPairs() {
  std::set<Pair> pairs;
  for (const story::SceneRoad& road : story::ExploreStory(StoryScenes()).roads) {
    for (std::size_t chunk = 0; chunk < road.chunks.size(); ++chunk) {
      const std::vector<std::string>& lines = road.chunks[chunk];
      const bool echo = chunk > 0 && road.keys[chunk - 1].starts_with('"');
      for (std::size_t i = echo ? 2 : 1; i < lines.size(); ++i) pairs.emplace(lines[i - 1], lines[i]);
    }
  }
  return pairs;
}

bool Joins(const Pair& pair) {
  return ContinuesInNextRow(Utf8ToCp1251(pair.first).value(), Utf8ToCp1251(pair.second).value());
}

// The pairs that make one paragraph, by the end of the upper line and the start of the
// lower: lines that go on in lower case or with a number, and lines that stop
// mid-sentence before a capital or a quote. Every other pair in the story stays apart:
// a menu's options and what follows them, speech, the title, the ending headers, and
// sentences that end where the line does.
const Pair kJoined[] = {
    {"человеческий, да еще", "чтобы космонавт вернулся"},
    {"вы узнали весь", "сложный и запутанный"},
    {"ведущий верного ответа", "не засчитал, а"},
    {"несусветное и тыча", "ему в глаза"},
    {"Васей - вы", "ведь не против?"},
    {"сорта весом по", "0,8 кг булка"},
    {"глаза, потому что", "умел спать с"},
    {"с тех пор", "тосковал без достойных"},
    {"По глазам видно,", "что играли. Так"},
    {"добудьте у него", "вторую такую же,"},
    {"трехногой лошади далеко", "не уедешь. Принесете"},
    {"с кем: темнота", "таращилась на него"},
    {"с потолка, пока", "оттуда не потек"},
    {"освободиться он понял,", "что надо действовать."},
    {"одном месте Вася", "растерял всякую охоту"},
    {"некуда, устроился поудобнее", "и прилип окончательно."},
    {"имущества и отобрали", "все вещи и"},
    {"не стал сгорбленным,", "синим и квакающим."},
    {"и разом схрумкал", "весь хлеб. Воды"},
    {"этими булками, этими", "аппетитными булками по"},
    {"что он стоит", "перед ней чумазый,"},
    {"Вася отдал ему", "обе, а тот"},
    {"а впечатление-то произвести", "как-то надо."},
    {"Вася вручил ему", "обе Кварбуни, а"},
    {"чертенку, чем богат,", "оказалось, что его"},
    {"тлогал, я нисего", "не понимаю!» Но"},
    {"хлеба: где его", "потерял, Вася так"},
    {"работу, выбился в", "начальники и занял"},
    {"черти. А когда", "откормили, то съели."},
    {"ответ. Зато черт", "сообразил, что начал"},
    {"сын, а пойманный", "в аду -"},
    {"и в семнадцатом,", "уж не припомню."},
    {"ждет ответа, коротая", "время за компьютерной"},
    {"уже дымится от", "натуги, отвечайте побыстрее."},
    {"любое. Второго поймали", "в Москве, и"},
    {"ни Артемом, ни", "Чертом. Остаются Оля"},
    {"семнадцать тысяч томов:", "восемьдесят книг, по"},
    {"и тайная бухгалтерия»,", "«Гарри Поттер и"},
    {"«Внуки Гарри Поттера»,", "«Гарри Поттер против"},
    {"Черт на Куличках»", "и еще двадцать"},
    {"Просто книжек тьма-тьмущая,", "а автор, похоже,"},
    {"со спутника весь", "цветной металл. Теперь"},
    {"мне на шкуру", "камер и пустят"},
};

bool InTable(const Pair& pair) {
  for (const auto& [upper, lower] : kJoined) {
    if (pair.first.ends_with(upper) && pair.second.starts_with(lower)) return true;
  }
  return false;
}

TEST(Flow, TheStorysPairsJoinAsTheTableSays) {
  const std::set<Pair> pairs = StoryPairs();
  ASSERT_GT(pairs.size(), 150u);
  std::set<Pair> matched;
  for (const Pair& pair : pairs) {
    EXPECT_EQ(Joins(pair), InTable(pair)) << "«" << pair.first << "» / «" << pair.second << "»";
    for (const Pair& entry : kJoined) {
      if (pair.first.ends_with(entry.first) && pair.second.starts_with(entry.second)) matched.insert(entry);
    }
  }
  // Every entry is a pair the story still prints.
  for (const Pair& entry : kJoined) EXPECT_TRUE(matched.count(entry)) << entry.first << " / " << entry.second;
}

TEST(Flow, RowsThatNeverJoin) {
  struct Case {
    const char* upper;
    const char* lower;
    bool joins;
  };
  const Case cases[] = {
      {"Что же делать Васе?", "1. Убежать", false},                 // an option
      {"1. Убежать", "2. Яростно защищаться", false},               // the next option
      {"2. Яростно защищаться весом по", "0,8 кг булка", true},     // an option wrapped
      {"5. Поиграть с ним в гляделки", "Вася растерялся.", false},  // the text after a menu
      {"Вася сказал и", "- Привет, - ответили ему.", false},        // speech
      {"- Идите к Черту! -", "ответили Васе.", true},               // speech goes on
      {"        КВАРБУНЯ", "сочинили", false},                      // the title, set apart
      {"Вот и всё", "THE END", false},                              // a header
      {"THE END", "и еще", false},                                  //
      {"Он сказал: «Нет».", "Потом ушел.", false},                  // the sentence ended
      {"Он спросил: «Куда?»", "Никто не знал.", false},             //
      {"Он купил дом на", "Мальдивах.", true},                      // mid-sentence
      {"Он купил дом на", "", false},                               // a blank row
      {"", "на Мальдивах.", false},                                 //
      {"Было 1961", "- 2006 годы", false},                          //
      {"Запомните:", "Вася пошел.", false},                         // a colon ends it
      {"Запомните:", "ничего.", true},                              // lower case goes on
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContinuesInNextRow(Utf8ToCp1251(c.upper).value(), Utf8ToCp1251(c.lower).value()), c.joins)
        << c.upper << " / " << c.lower;
  }
}

TEST(Flow, OptionRows) {
  for (const char* row : {"1. Убежать", "13. Машину времени", "0. Ноль"})
    EXPECT_TRUE(IsOptionRow(row)) << row;
  for (const char* row : {"1961 год", "1.5", "123. Слишком длинный номер", ". x", "1 . x", ""}) {
    EXPECT_FALSE(IsOptionRow(row)) << row;
  }
}

TEST(Flow, WrapBreaksBetweenWordsAndCutsWhatIsLongerThanARow) {
  struct Case {
    std::string text;
    int width;
    std::vector<TextPiece> pieces;
  };
  const Case cases[] = {
      {"", 10, {{0, 0}}},
      {"short", 10, {{0, 5}}},
      {"exactly ten", 11, {{0, 11}}},
      {"one two three", 6, {{0, 3}, {4, 3}, {8, 5}}},  // broken at spaces, shown on no side
      {"one two three", 7, {{0, 7}, {8, 5}}},          // a space just past the end
      {"abcdefghijkl", 5, {{0, 5}, {5, 5}, {10, 2}}},  // a word longer than a row is cut
      {"ab    cd", 3, {{0, 2}, {6, 2}}},               // the spaces between go
      {"x", 0, {{0, 1}}},                              // no row is narrower than one
      {"ab c", 1, {{0, 1}, {1, 1}, {3, 1}}},           // nor than this
      {"aa bb cc dd", 5, {{0, 5}, {6, 5}}},            // every break
      {"    title", 20, {{0, 9}}},                     // leading blanks stay
      {"      abcdef", 4, {{0, 4}, {4, 4}, {8, 4}}},   // only blanks before the break: cut as it stands
  };
  for (const Case& c : cases) EXPECT_EQ(WrapText(c.text, c.width), c.pieces) << c.text << " at " << c.width;
}

// At every width, every character is in exactly one piece, in order, but for the spaces
// at the breaks, and no piece is wider than the row.
TEST(Flow, WrapLosesNothingButTheSpacesAtBreaks) {
  const std::string text =
      "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore";
  const auto without_spaces = [](std::string s) {
    std::erase(s, ' ');
    return s;
  };
  for (int width = 1; width <= 120; ++width) {
    SCOPED_TRACE(width);
    std::string joined;
    int next = 0;
    for (const TextPiece& piece : WrapText(text, width)) {
      ASSERT_LE(piece.length, width);
      ASSERT_GE(piece.start, next);
      for (int i = next; i < piece.start; ++i) EXPECT_EQ(text[std::size_t(i)], ' ');
      joined += text.substr(std::size_t(piece.start), std::size_t(piece.length));
      next = piece.start + piece.length;
    }
    EXPECT_EQ(next, int(text.size()));
    EXPECT_EQ(without_spaces(joined), without_spaces(text));
  }
}

}  // namespace
}  // namespace kvarbunya
