// Every road out of the darkness, with and without the bread: how the scene ends and
// whether Vasya still has his bread. What each road prints is in tests/story/roads.txt.
#include <gtest/gtest.h>

#include "scenes/scenes.h"
#include "tests/support/scene_test.h"

namespace kvarbunya {
namespace {

using test_support::Bread;
using test_support::BreadAfter;
using test_support::Road;
using test_support::UnlistedKeys;

const SceneOutcome kDeathThenEnd = SceneOutcome::EndProgram();
const SceneOutcome kDeathThenAgain = SceneOutcome::Restart();

// Every road begins with the opening's pause.
const Road kRoads[] = {
    {"a day with the bread, then on, calling for help", Bread::kWith, " 111\x1b", kDeathThenEnd},
    {"a day with the bread, then on, the end of the world", Bread::kWith, " 112r", kDeathThenAgain},
    {"a day with the bread, then on, sticking", Bread::kWith, " 113 ", kDeathThenAgain},
    {"a day with the bread, then starving", Bread::kWith, " 12\x1b", kDeathThenEnd},
    {"poisoned", Bread::kWithout, " 1 ", kDeathThenAgain},
    {"toward the roar", Bread::kEither, " 2", SceneOutcome::HandOver(SceneId::MonsterScene)},
    {"wandering, calling for help", Bread::kEither, " 31\x1b", kDeathThenEnd},
    {"wandering, the end of the world", Bread::kEither, " 32r", kDeathThenAgain},
    {"wandering, sticking", Bread::kEither, " 33 ", kDeathThenAgain},
    {"the cauldron, climbing out", Bread::kEither, " 41", SceneOutcome::HandOver(SceneId::DevilHallScene)},
    {"the cauldron, calling for help", Bread::kEither, " 42\x1b", kDeathThenEnd},
    {"the cauldron, waiting", Bread::kEither, " 430", kDeathThenAgain},
    // The beast eats the bread; no other road touches it.
    {"luring the beast", Bread::kWith, " 5 ", SceneOutcome::HandOver(SceneId::ImpsScene), BreadAfter::kGone},
};

TEST(DarknessSceneTest, EveryRoad) { test_support::EveryRoad(DarknessScene, kRoads); }

TEST(DarknessSceneTest, UnlistedKeysAreAnsweredAtTheirMenu) {
  const UnlistedKeys cases[] = {
      {"at the main menu", Bread::kEither, " ",
       "\x1b"
       "069a.",
       "2"},
      {"the hidden option 5 without the bread", Bread::kWithout, " ", "5", "2"},
      {"at the day in one place", Bread::kWith, " 1", "3\x1b", "2 "},
      {"at the wandering, then its own option 2", Bread::kEither, " 3", "4\x1b", "2 "},
      {"at the cauldron", Bread::kEither, " 4", "5\x1b", "1"},
  };
  test_support::UnlistedKeysAreAnsweredInPlace(DarknessScene, cases);
}

}  // namespace
}  // namespace kvarbunya
