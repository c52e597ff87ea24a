// Every road past the monster, with and without the bread: how the scene ends and
// whether Vasya still has his bread. What each road prints is in tests/story/roads.txt.
#include <gtest/gtest.h>

#include <string>

#include "scenes/scenes.h"
#include "tests/support/scene_test.h"

namespace kvarbunya {
namespace {

using test_support::Bread;
using test_support::BreadAfter;
using test_support::Road;
using test_support::UnlistedKeys;

// The keys that pass the talk's three pauses: each would be a choice at the talk menu
// that follows if a pause handed its key on.
const std::string kPastTalk =
    "3\x1b"
    "2";

const SceneOutcome kToKulichki = SceneOutcome::HandOver(SceneId::KulichkiScene);
const SceneOutcome kToDevilHall = SceneOutcome::HandOver(SceneId::DevilHallScene);
const BreadAfter kKept = BreadAfter::kAsOnEntry;
const BreadAfter kEaten = BreadAfter::kGone;

const Road kRoads[] = {
    {"talking without the bread", Bread::kWithout, "1" + kPastTalk + "r", SceneOutcome::Restart(), kKept},
    {"talking, offering the bread, on to the fifth level", Bread::kWith, "1" + kPastTalk + "11", kToKulichki,
     kEaten},
    {"talking, offering the bread, not being", Bread::kWith, "1" + kPastTalk + "121\x1b",
     SceneOutcome::EndProgram(), kEaten},
    {"talking, then running while there is time", Bread::kWith, "1" + kPastTalk + "2 ",
     SceneOutcome::Restart(), kKept},
    {"talking, then proudly obeying", Bread::kWith, "1" + kPastTalk + "3\x1b", SceneOutcome::EndProgram(),
     kKept},
    {"running", Bread::kEither, "2\r", SceneOutcome::Restart(), kKept},
    {"staring, then on into the hall", Bread::kWith, "31", kToDevilHall, kKept},
    {"staring, then back", Bread::kWith, "32\x1b", SceneOutcome::EndProgram(), kKept},
    {"feeding, on to the fifth level", Bread::kWith, "41", kToKulichki, kEaten},
    {"feeding, not being", Bread::kWith,
     "42"
     "2"
     "0",
     SceneOutcome::Restart(), kEaten},
};

TEST(MonsterSceneTest, EveryRoad) { test_support::EveryRoad(MonsterScene, kRoads); }

TEST(MonsterSceneTest, UnlistedKeysAreAnsweredAtTheirMenu) {
  const UnlistedKeys cases[] = {
      {"at the main menu", Bread::kEither, "",
       "\x1b"
       "059a.",
       "2 "},
      {"the hidden options 3 and 4 without the bread", Bread::kWithout, "", "34", "2 "},
      {"at the talk menu", Bread::kWith, "1" + kPastTalk,
       "4\x1b"
       "0",
       "11"},
      {"at the fifth-level menu", Bread::kWith, "4",
       "3\x1b"
       "0",
       "1"},
      {"at the way-is-free menu", Bread::kWith, "3", "3\x1b", "1"},
  };
  test_support::UnlistedKeysAreAnsweredInPlace(MonsterScene, cases);
}

}  // namespace
}  // namespace kvarbunya
