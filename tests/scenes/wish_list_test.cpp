// The Devil's thirteen wishes: every wish has an ending of its own, how a typed number
// is reduced to a wish, and how the scene answers a number, or a word, that names none.
// What the menu and each ending print is in tests/story/roads.txt.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "scenes/scenes.h"
#include "tests/support/scene_test.h"

namespace kvarbunya {
namespace {

using test_support::Chunks;
using test_support::Keys;
using test_support::kLineWait;
using test_support::kNoSuchOption;
using test_support::Lines;
using test_support::RunScene;
using test_support::SceneRun;
using test_support::Typed;

// More pauses than any ending has; the scene takes only the ones it waits for.
const std::string kEnoughPauses(40, ' ');

// Typing each line in turn, then passing every pause of the ending.
std::vector<HostEvent> TypeThenPlay(const Lines& typed) {
  std::vector<HostEvent> script;
  for (const auto& line : typed) script = script + Typed(line);
  return script + Keys(kEnoughPauses);
}

// The wish chosen by typing its plain number: the menu, then its ending, the echo first.
const SceneRun& Reference(int wish) {
  static const std::vector<SceneRun> runs = [] {
    std::vector<SceneRun> all(14);
    for (int w = 1; w <= 13; ++w)
      all[std::size_t(w)] = RunScene(WishList, false, TypeThenPlay({std::to_string(w)}));
    return all;
  }();
  return runs[std::size_t(wish)];
}

bool Blank(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

// What the player sees when every typed line but the last names no wish and the last
// one selects `wish`: the menu once; under each miss its echo and the no-such-option
// line (a blank line only moves the cursor on); then the ending, after the last echo.
Chunks ExpectedRun(const Lines& typed, int wish) {
  const Chunks& reference = Reference(wish).chunks;
  Chunks chunks = {reference.front()};
  for (std::size_t i = 0; i + 1 < typed.size(); ++i) {
    chunks.push_back(Blank(typed[i]) ? Lines{typed[i]} : Lines{typed[i], kNoSuchOption});
  }
  chunks.insert(chunks.end(), reference.begin() + 1, reference.end());
  chunks[typed.size()].front() = typed.back();
  return chunks;
}

struct Road {
  Lines typed;
  int wish;
};

void CheckRoad(const Road& road) {
  std::string trace;
  for (const auto& line : road.typed) trace += "[" + line + "] ";
  SCOPED_TRACE(trace + "-> wish " + std::to_string(road.wish));
  const auto run = RunScene(WishList, false, TypeThenPlay(road.typed));
  EXPECT_EQ(run.outcome, SceneOutcome::EndProgram());
  EXPECT_EQ(run.chunks, ExpectedRun(road.typed, road.wish));
  EXPECT_FALSE(run.has_bread);
}

TEST(WishList, EveryWishHasItsOwnEnding) {
  for (int wish = 1; wish <= 13; ++wish) {
    SCOPED_TRACE("wish " + std::to_string(wish));
    const SceneRun& run = Reference(wish);
    EXPECT_EQ(run.outcome, SceneOutcome::EndProgram());
    ASSERT_GE(run.chunks.size(), 3u);  // the menu, the ending, nothing after its last key
    EXPECT_EQ(run.chunks[1].front(), std::to_string(wish)) << "the typed number is echoed first";
    EXPECT_EQ(run.chunks.back(), Lines{});
    EXPECT_EQ(run.chunks.front(), Reference(1).chunks.front()) << "the menu is the same whatever is chosen";
    for (int other = 1; other < wish; ++other) {
      const Chunks& mine = run.chunks;
      const Chunks& theirs = Reference(other).chunks;
      EXPECT_NE(Chunks(mine.begin() + 1, mine.end()), Chunks(theirs.begin() + 1, theirs.end()))
          << "the same ending as wish " << other;
    }
  }
}

TEST(WishList, OnlyTheLowEightBitsOfTheNumberCount) {
  const std::vector<Road> roads = {
      {{"257"}, 1},      {{"268"}, 12},       {{"269"}, 13},        {{"-255"}, 1},
      {{"-243"}, 13},    {{"2147483394"}, 2}, {{"$10D"}, 13},       {{"$FFFFFF02"}, 2},
      {{"+2"}, 2},       {{"002"}, 2},        {{"2 7"}, 2},         {{"   13"}, 13},
      {{"0", "2"}, 2},   {{"14", "2"}, 2},    {{"255", "2"}, 2},    {{"256", "2"}, 2},
      {{"512", "2"}, 2}, {{"-1", "2"}, 2},    {{"-256", "13"}, 13}, {{"$FFFFFFFF", "13"}, 13},
  };
  for (const Road& road : roads) CheckRoad(road);
}

// A word that is no number names no wish: the scene asks again instead of ending the game.
TEST(WishList, AWordThatIsNoNumberIsAskedAgain) {
  const std::vector<Road> roads = {
      {{"abc", "2"}, 2},         {{"2a", "2"}, 2},          {{"2.5", "13"}, 13},
      {{"abc 5", "13"}, 13},     {{"99999999999", "1"}, 1}, {{"2147483648", "1"}, 1},
      {{"-", "$", "+", "2"}, 2}, {{"два", "$1G", "7"}, 7},
  };
  for (const Road& road : roads) CheckRoad(road);
}

TEST(WishList, TheMenuStandsOnceAboveAnyNumberOfMisses) {
  Lines typed;
  for (int i = 0; i < 30; ++i) typed.push_back(i % 3 == 0 ? "0" : i % 3 == 1 ? "-1" : "Вася");
  typed.push_back("2");
  CheckRoad({typed, 2});
}

TEST(WishList, BlankLinesOnlyMoveTheCursorOn) { CheckRoad({{"", "   ", "  2"}, 2}); }

TEST(WishList, DigitsWithoutEnterSelectNothing) {
  const auto run = RunScene(WishList, false, Keys("2"));
  EXPECT_EQ(run.outcome, std::nullopt);
  Lines expected = Reference(1).chunks.front();
  expected.push_back(kLineWait);
  EXPECT_EQ(run.transcript, expected);
}

TEST(WishList, LeavesTheBreadAsItWas) {
  const auto run = RunScene(WishList, true, Typed("5") + Keys(" "));
  EXPECT_EQ(run.outcome, SceneOutcome::EndProgram());
  EXPECT_TRUE(run.has_bread);
}

}  // namespace
}  // namespace kvarbunya
