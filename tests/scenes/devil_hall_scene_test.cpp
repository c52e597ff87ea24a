// Every road out of the devils' hall, with and without the bread: how the scene ends,
// and that the bread is never touched here. What each road prints is in
// tests/story/roads.txt.
#include <gtest/gtest.h>

#include "scenes/scenes.h"
#include "tests/support/scene_test.h"

namespace kvarbunya {
namespace {

using test_support::Bread;
using test_support::Road;
using test_support::UnlistedKeys;

const SceneOutcome kToKulichki = SceneOutcome::HandOver(SceneId::KulichkiScene);

// Every road begins with "3" at the pause after the shout: it would go home if the menu
// took it. The meeting's pauses are passed with its menu's digits for the same reason.
const Road kRoads[] = {
    {"asking the way", Bread::kEither,
     "3"
     "1",
     kToKulichki},
    {"the heart, with the bread", Bread::kWith,
     "3"
     "2"
     "3213\x1b"
     "1\r",
     kToKulichki},
    {"the heart, without the bread", Bread::kWithout,
     "3"
     "2"
     "12\x1b"
     "31"
     "r",
     SceneOutcome::Restart()},
    {"going home", Bread::kEither,
     "3"
     "3\x1b",
     SceneOutcome::EndProgram()},
};

TEST(DevilHallSceneTest, EveryRoad) { test_support::EveryRoad(DevilHallScene, kRoads); }

TEST(DevilHallSceneTest, UnlistedKeysAreAnsweredAtTheMenu) {
  const UnlistedKeys cases[] = {{"at the menu", Bread::kEither, "3",
                                 "\x1b"
                                 "049a.\r",
                                 "1"}};
  test_support::UnlistedKeysAreAnsweredInPlace(DevilHallScene, cases);
}

}  // namespace
}  // namespace kvarbunya
