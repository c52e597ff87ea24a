// Every road through the meeting with the stranger: how the scene ends, and whether
// Vasya still has his bread. What each road prints is in tests/story/roads.txt.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "scenes/scenes.h"
#include "tests/support/scene_test.h"

namespace kvarbunya {
namespace {

using test_support::Bread;
using test_support::BreadAfter;
using test_support::Road;
using test_support::RunScene;
using test_support::UnlistedKeys;

// The keys that pass the two pauses before the main menu, and the contest's five.
const std::string kPastOpening = "  ";
const std::string kPastContest = "12345";

const SceneOutcome kToDarkness = SceneOutcome::HandOver(SceneId::DarknessScene);
const BreadAfter kGiven = BreadAfter::kGone;

const Road kRoads[] = {
    {"flight", Bread::kWith, kPastOpening + "1\x1b", SceneOutcome::EndProgram()},
    {"prison", Bread::kWith, kPastOpening + "2r", SceneOutcome::Restart()},
    {"torn apart", Bread::kWith, kPastOpening + "3\x1b", SceneOutcome::EndProgram()},
    {"flight from the way menu", Bread::kWith, kPastOpening + "4 1 ", SceneOutcome::Restart()},
    {"contest from the way menu", Bread::kWith, kPastOpening + "4 2" + kPastContest, kToDarkness},
    {"deal accepted", Bread::kWith, kPastOpening + "4 3   1", kToDarkness, kGiven},
    {"deal refused", Bread::kWith, kPastOpening + "4 3   2\x1b", SceneOutcome::EndProgram(), kGiven},
    {"contest from the main menu", Bread::kWith, kPastOpening + "5" + kPastContest, kToDarkness},
    // "2" at the pauses would be the prison if a pause passed its key on to the menu.
    {"2 at every pause",
     Bread::kWith,
     "2\x1b"
     "5"
     "22222",
     kToDarkness,
     {},
     "contest from the main menu"},
};

TEST(StrangerSceneTest, EveryRoad) { test_support::EveryRoad(StrangerScene, kRoads); }

TEST(StrangerSceneTest, UnlistedKeysAreAnsweredAtTheirMenu) {
  const UnlistedKeys cases[] = {
      {"at the main menu", Bread::kWith, kPastOpening,
       "\x1b"
       "06a.",
       "5" + kPastContest},
      {"at the way menu, then its own option 2", Bread::kWith, kPastOpening + "4 ", "45\x1b",
       "2" + kPastContest},
      {"at the deal", Bread::kWith, kPastOpening + "4 3   ", "3459\x1b", "1"},
  };
  test_support::UnlistedKeysAreAnsweredInPlace(StrangerScene, cases);
}

TEST(StrangerSceneTest, TheBreadIsGoneAsSoonAsTheGiftIsChosen) {
  // The run stops at the first pause of the gift, before the deal is answered.
  const auto run = RunScene(StrangerScene, true, test_support::Keys(kPastOpening + "4 3"));
  EXPECT_EQ(run.outcome, std::nullopt);
  EXPECT_FALSE(run.has_bread);
}

}  // namespace
}  // namespace kvarbunya
