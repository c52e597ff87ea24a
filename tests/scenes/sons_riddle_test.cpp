// Every road through the devil's riddle of the three sons: how the scene ends, that the
// bread is left alone, and how the menu answers a hurry-up or an unlisted key. What
// each road prints is in tests/story/roads.txt.
#include <gtest/gtest.h>

#include <string>

#include "scenes/scenes.h"
#include "tests/support/scene_test.h"

namespace kvarbunya {
namespace {

using test_support::Bread;
using test_support::Chunks;
using test_support::Keys;
using test_support::kNoSuchOption;
using test_support::Lines;
using test_support::Road;
using test_support::RunScene;
using test_support::UnlistedKeys;

// The keys that pass the two pauses before the menu, and the eight of the way on.
const std::string kPastOpening = "\r ";
const std::string kPastWayOn = "12345678";

const SceneOutcome kToWishList = SceneOutcome::HandOver(SceneId::WishList);

// The scene is entered without bread and neither reads nor changes it, so even bread it is
// never meant to see comes out untouched (kEither).
const Road kRoads[] = {
    {"Sanya and Artyom", Bread::kEither,
     kPastOpening + "1"
                    "   "
                    "\x1b",
     SceneOutcome::EndProgram()},
    {"Sanya and Artyom, then a restart",
     Bread::kEither,
     kPastOpening + "1"
                    "555"
                    "5",
     SceneOutcome::Restart(),
     {},
     "Sanya and Artyom"},
    {"Dima and Olya", Bread::kEither,
     kPastOpening + "2"
                    "  "
                    "r",
     SceneOutcome::Restart()},
    {"Tolya and Chert", Bread::kEither,
     kPastOpening + "3"
                    " "
                    "\x1b",
     SceneOutcome::EndProgram()},
    {"Kolya and Evlampiy", Bread::kEither, kPastOpening + "5" + kPastWayOn, kToWishList},
    // "3" at the opening's pauses, or at the pauses of the way on, would be the namesake's
    // death if a pause passed its key on to the menu.
    {"3 at every pause",
     Bread::kWithout,
     "33"
     "5"
     "33333333",
     kToWishList,
     {},
     "Kolya and Evlampiy"},
};

TEST(SonsRiddleTest, EveryRoad) { test_support::EveryRoad(SonsRiddle, kRoads); }

TEST(SonsRiddleTest, TheBreadChangesNoLine) {
  for (const Road& road : kRoads) {
    SCOPED_TRACE(road.name);
    EXPECT_EQ(RunScene(SonsRiddle, true, Keys(road.keys)).transcript,
              RunScene(SonsRiddle, false, Keys(road.keys)).transcript);
  }
}

TEST(SonsRiddleTest, UnlistedKeysAreAnsweredAtTheMenu) {
  const UnlistedKeys cases[] = {
      {"then the way on", Bread::kWithout, kPastOpening,
       "\x1b"
       "\r"
       "06789a",
       "5" + kPastWayOn},
  };
  test_support::UnlistedKeysAreAnsweredInPlace(SonsRiddle, cases);
}

// "4" only hurries the player on: a passage of its own, with no wait of its own, the same
// each time; the menu is not printed again and takes the next key.
TEST(SonsRiddleTest, TheHurryUpIsAnsweredAtTheMenu) {
  const auto menu_and_hurry_up = RunScene(SonsRiddle, false, Keys(kPastOpening + "4")).chunks;
  // The opening's two pauses, the menu, the hurry-up, and nothing yet after the menu's next wait.
  ASSERT_EQ(menu_and_hurry_up.size(), 5u);
  const Lines hurry_up = menu_and_hurry_up[3];
  EXPECT_FALSE(hurry_up.empty());
  EXPECT_NE(hurry_up, Lines{kNoSuchOption});

  struct Case {
    const char* name;
    std::string at_menu;  // "4" is a hurry-up, "0" and Escape unlisted
    std::string then;     // the answer and the rest of the road
  };
  const Case cases[] = {
      {"hurried once, then the way on", "4", "5" + kPastWayOn},
      {"hurried three times, then the way on", "444", "5" + kPastWayOn},
      {"hurried, then Dima and Olya", "4",
       "2"
       "  "
       " "},
      {"unlisted keys and hurry-ups mixed, then Tolya and Chert",
       "04\x1b"
       "4",
       "3"
       " "
       " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto plain = RunScene(SonsRiddle, false, Keys(kPastOpening + c.then));
    const auto run = RunScene(SonsRiddle, false, Keys(kPastOpening + c.at_menu + c.then));
    Chunks expected(plain.chunks.begin(), plain.chunks.begin() + 3);
    for (const char key : c.at_menu) expected.push_back(key == '4' ? hurry_up : Lines{kNoSuchOption});
    expected.insert(expected.end(), plain.chunks.begin() + 3, plain.chunks.end());
    EXPECT_EQ(run.chunks, expected);
    EXPECT_EQ(run.outcome, plain.outcome);
  }
}

}  // namespace
}  // namespace kvarbunya
