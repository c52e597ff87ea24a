// What the scene tests share: one scene run on a fresh console from a script, and the
// table every scene test is written as (keys in, outcome and bread out). What a scene
// prints is checked by the story's golden roads (tests/story/roads.txt), not here.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp1251.h"
#include "scenes/scenes.h"
#include "shell/toolkit.h"
#include "tools/story/golden_files.h"
#include "tools/story/scripted_host.h"

namespace kvarbunya {
// Outcomes print readably in test failures.
void PrintTo(const SceneOutcome& outcome, std::ostream* os);
}  // namespace kvarbunya

namespace kvarbunya::test_support {

using story::Keys;
using story::kFinishedWait;
using story::kKeyWait;
using story::kLineWait;
using story::ScriptedHost;
using story::Typed;
using kvarbunya::operator+;

// What a scene printed, as the player read it: lines, and the lines between two waits.
using Lines = std::vector<std::string>;
using Chunks = std::vector<Lines>;

// The toolkit's own lines, as the player reads them.
inline const std::string kNoSuchOption = Cp1251ToUtf8(kNoSuchOptionLine);
inline const std::string kRestartPrompt = Cp1251ToUtf8(kRestartPromptLine);

// The story's golden files, read once: every road of tests/story/roads.txt, and the
// happy ending of tests/e2e/happy_ending.txt.
const std::vector<story::GoldenRoad>& GoldenRoads();
const story::GoldenRoad& HappyEnding();
// The road of the roads file whose header begins with `header`; the test fails without one.
const story::GoldenRoad& GoldenRoadNamed(std::string_view header);

// Runs one scene on a fresh console with `script` and the given bread.
struct SceneRun {
  std::optional<SceneOutcome> outcome;  // nullopt when the script ran out first
  bool has_bread = false;
  std::size_t events_left = 0;  // of the script, when the scene finished
  std::vector<std::string> transcript;
  Chunks chunks;
};
SceneRun RunScene(Scene scene, bool has_bread, const std::vector<HostEvent>& script);

// The bread a road is played with on entering its scene; kEither plays it once with each.
enum class Bread { kWith, kWithout, kEither };
// The values of HasBread a road of that kind is played with, with the bread first.
std::vector<bool> BreadsFor(Bread bread);
// The road's name and the bread it was played with, for a trace.
std::string WithBread(std::string_view road, bool has_bread);

// The bread when a road ends: as it was on entry, or given away on the road.
enum class BreadAfter { kAsOnEntry, kGone };

// One road through a scene: every key from the scene's start ("\r" is Enter), how the
// scene finishes and what becomes of the bread. A road may name an earlier road of its
// table that it prints exactly as (the same lines and waits, whatever keys differ).
struct Road {
  const char* name;
  Bread bread;
  std::string keys;
  SceneOutcome outcome;
  BreadAfter bread_after = BreadAfter::kAsOnEntry;
  const char* reads_as = nullptr;
};

// Plays every road with each bread it allows: the scene finishes with the road's
// outcome and bread on its last key, having taken every key.
void EveryRoad(Scene scene, std::span<const Road> roads);

// Keys no menu lists, pressed at a menu: each is answered with the no-such-option line
// alone, the menu is not printed again, and the road then goes on as it would have
// without them.
struct UnlistedKeys {
  const char* name;
  Bread bread;
  std::string before;    // the keys that reach the menu
  std::string unlisted;  // pressed at the menu, one after another
  std::string after;     // the rest of the road
};
void UnlistedKeysAreAnsweredInPlace(Scene scene, std::span<const UnlistedKeys> cases);

}  // namespace kvarbunya::test_support
