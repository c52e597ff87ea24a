// Every ending at Kulichki, with and without the bread: each one ends the program, and
// the bread is never touched here. What each ending prints, its header last, is in
// tests/story/roads.txt (the story explorer checks every ending has its header).
#include <gtest/gtest.h>

#include <string>

#include "scenes/scenes.h"
#include "tests/support/scene_test.h"

namespace kvarbunya {
namespace {

using test_support::Bread;
using test_support::Road;
using test_support::UnlistedKeys;

// The keys that pass the arrival's pauses; the last one would be a choice if the menu took it.
const std::string kPastArrival =
    "1 2\x1b"
    "3\r"
    "2";
const SceneOutcome kEnding = SceneOutcome::EndProgram();

// Digits at the pauses show that a pause never passes its key on to the menu. Katya eats
// the bread in the story, not in the game state.
const Road kRoads[] = {
    {"riches with the bread", Bread::kWith,
     kPastArrival + "1"
                    "3"
                    "\x1b",
     kEnding},
    {"riches without the bread", Bread::kWithout,
     kPastArrival + "1"
                    "2"
                    "1",
     kEnding},
    {"Katya with the bread", Bread::kWith,
     kPastArrival + "2"
                    "1231231"
                    "2"
                    "3",
     kEnding},
    {"Katya without the bread", Bread::kWithout,
     kPastArrival + "2"
                    "123123"
                    "\x1b",
     kEnding},
    {"nothing wanted", Bread::kEither,
     kPastArrival + "3"
                    "12"
                    "r",
     kEnding},
};

TEST(KulichkiSceneTest, EveryEnding) { test_support::EveryRoad(KulichkiScene, kRoads); }

TEST(KulichkiSceneTest, UnlistedKeysAreAnsweredAtTheMenu) {
  const UnlistedKeys cases[] = {{"at the menu", Bread::kEither, kPastArrival,
                                 "\x1b\r"
                                 "0459a.",
                                 "3"
                                 "  "
                                 " "}};
  test_support::UnlistedKeysAreAnsweredInPlace(KulichkiScene, cases);
}

}  // namespace
}  // namespace kvarbunya
