// Every road through the begging imps, the chase and the thimble wager: how the scene
// ends, and that the bread is left alone. What each road prints is in
// tests/story/roads.txt.
#include <gtest/gtest.h>

#include <string>

#include "scenes/scenes.h"
#include "tests/support/scene_test.h"

namespace kvarbunya {
namespace {

using test_support::Bread;
using test_support::Road;
using test_support::RunScene;
using test_support::UnlistedKeys;

// The keys that pass the eight pauses before the chase menu, and the twelve of the chase.
const std::string kPastOpening = "12345678";
const std::string kPastChase = "abcdefghijkl";
// Every road that reaches the thimble question starts with these keys.
const std::string kToThimbles = kPastOpening + "1" + kPastChase + "1" + " ";

const SceneOutcome kToKulichki = SceneOutcome::HandOver(SceneId::KulichkiScene);
const SceneOutcome kToRiddle = SceneOutcome::HandOver(SceneId::SonsRiddle);

// The scene is entered without bread and neither reads nor changes it, so even bread it is
// never meant to see comes out untouched (kEither).
const Road kRoads[] = {
    {"turning home, then Escape", Bread::kEither, kPastOpening + "2\x1b", SceneOutcome::EndProgram()},
    {"turning home, then a restart", Bread::kEither, kPastOpening + "2 ", SceneOutcome::Restart()},
    {"refusing the wager", Bread::kEither, kPastOpening + "1" + kPastChase + "2" + "r",
     SceneOutcome::Restart()},
    {"refusing the wager, then Escape", Bread::kEither, kPastOpening + "1" + kPastChase + "2\x1b",
     SceneOutcome::EndProgram()},
    {"the right thimble", Bread::kEither, kToThimbles + "1" + "xy", kToKulichki},
    {"giving up", Bread::kEither, kToThimbles + "0", kToRiddle},

    // Every key but 1 and 0 answers the question, and loses.
    {"thimble 2", Bread::kEither, kToThimbles + "2" + " " + "\x1b", SceneOutcome::EndProgram()},
    {"thimble 9", Bread::kEither, kToThimbles + "9" + " " + "r", SceneOutcome::Restart(), {}, "thimble 2"},
    {"Escape at the thimbles",
     Bread::kEither,
     kToThimbles + "\x1b" + " " + " ",
     SceneOutcome::Restart(),
     {},
     "thimble 2"},
    {"Enter at the thimbles",
     Bread::kEither,
     kToThimbles + "\r" + " " + " ",
     SceneOutcome::Restart(),
     {},
     "thimble 2"},
    {"a letter at the thimbles",
     Bread::kEither,
     kToThimbles + "a" + " " + " ",
     SceneOutcome::Restart(),
     {},
     "thimble 2"},

    // "1" then "0": the "0" only passes the pause after the win. Enter after the "1" likewise.
    {"1 then 0 at the thimbles",
     Bread::kEither,
     kToThimbles + "10" + " ",
     kToKulichki,
     {},
     "the right thimble"},
    {"1 then Enter at the thimbles",
     Bread::kEither,
     kToThimbles + "1\r" + " ",
     kToKulichki,
     {},
     "the right thimble"},

    // "2" at every pause would be the turn home, or the refused wager, if a pause passed its key on.
    {"2 at every pause",
     Bread::kWithout,
     "22222222"
     "1"
     "222222222222"
     "1"
     "2"
     "0",
     kToRiddle,
     {},
     "giving up"},
};

TEST(ImpsSceneTest, EveryRoad) { test_support::EveryRoad(ImpsScene, kRoads); }

TEST(ImpsSceneTest, TheBreadChangesNoLine) {
  for (const Road& road : kRoads) {
    SCOPED_TRACE(road.name);
    EXPECT_EQ(RunScene(ImpsScene, true, test_support::Keys(road.keys)).transcript,
              RunScene(ImpsScene, false, test_support::Keys(road.keys)).transcript);
  }
}

TEST(ImpsSceneTest, UnlistedKeysAreAnsweredAtTheirMenu) {
  const UnlistedKeys cases[] = {
      {"at the chase menu", Bread::kWithout, kPastOpening,
       "\x1b"
       "03a",
       "2\x1b"},
      {"at the wager menu, then its own option 2", Bread::kWithout, kPastOpening + "1" + kPastChase,
       "\x1b"
       "0\r9",
       "2 "},
      {"at the chase menu, then giving up", Bread::kWithout, kPastOpening, "5", "1" + kPastChase + "1 0"},
      {"at the wager menu, then giving up", Bread::kWithout, kPastOpening + "1" + kPastChase, "3", "1 0"},
  };
  test_support::UnlistedKeysAreAnsweredInPlace(ImpsScene, cases);
}

}  // namespace
}  // namespace kvarbunya
