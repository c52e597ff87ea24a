/*
 * Plays a scene from a scripted list of keys and compares the result with a table of expectations.
 * RunScene builds a new host, console and toolkit for each run, so no state passes between runs,
 * and the two table checkers build on it. The golden roads are read from disk on first use and
 * then shared.
 */
#include "tests/support/scene_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include "console/console_window.h"
#include "tools/story/story_explorer.h"

namespace kvarbunya {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SceneOutcome.
void PrintTo(const SceneOutcome& outcome, std::ostream* os) {
  switch (outcome.kind()) {
    case SceneOutcome::Kind::kHandOver: *os << "HandOver(" << story::SceneName(outcome.next()) << ")"; break;
    case SceneOutcome::Kind::kRestart: *os << "Restart"; break;
    case SceneOutcome::Kind::kEndProgram: *os << "EndProgram"; break;
  }
}

}  // namespace kvarbunya

namespace kvarbunya::test_support {

const std::vector<story::GoldenRoad>& GoldenRoads() {
  static const auto roads =
      story::ReadGoldenFile(std::filesystem::path(KVARBUNYA_SOURCE_DIR) / story::kRoadsPath);
  return roads;
}

const story::GoldenRoad& HappyEnding() {
  static const auto happy_ending =
      story::ReadGoldenFile(std::filesystem::path(KVARBUNYA_SOURCE_DIR) / story::kHappyEndingPath).at(0);
  return happy_ending;
}

const story::GoldenRoad& GoldenRoadNamed(std::string_view header) {
  for (const auto& road : GoldenRoads()) {
    // Searching backwards from position 0 can match only at 0, which makes this a prefix test. The
    // first matching road wins.
    if (road.header.rfind(header, 0) == 0) return road;
  }
  ADD_FAILURE() << "no road in " << story::kRoadsPath << " begins with " << header;
  // ADD_FAILURE does not return, so a static placeholder gives the caller a reference that stays
  // valid.
  static const story::GoldenRoad none{"", {{}}, {}};
  return none;
}

SceneRun RunScene(Scene scene, bool has_bread, const std::vector<HostEvent>& script) {
  ScriptedHost host(script);
  ConsoleWindow console(host);
  Toolkit toolkit(console);
  toolkit.HasBread = has_bread;
  SceneRun run;
  try {
    run.outcome = scene(toolkit);
  } catch (const WindowClosed&) {
    // The script ran out inside the scene. Bread, transcript and chunks are still collected below,
    // so a test can inspect a half-played scene.
    run.outcome = std::nullopt;
  }
  run.has_bread = toolkit.HasBread;
  run.events_left = host.EventsLeft();
  run.transcript = host.Transcript();
  run.chunks = host.Chunks();
  return run;
}

std::vector<bool> BreadsFor(Bread bread) {
  switch (bread) {
    case Bread::kWith: return {true};
    case Bread::kWithout: return {false};
    case Bread::kEither: break;
  }
  return {true, false};
}

std::string WithBread(std::string_view road, bool has_bread) {
  return std::string(road) + (has_bread ? ", with the bread" : ", without the bread");
}

void EveryRoad(Scene scene, std::span<const Road> roads) {
  for (const Road& road : roads) {
    for (const bool bread : BreadsFor(road.bread)) {
      SCOPED_TRACE(WithBread(road.name, bread));
      const SceneRun run = RunScene(scene, bread, Keys(road.keys));
      EXPECT_EQ(run.outcome, std::optional(road.outcome));
      EXPECT_EQ(run.events_left, 0u) << "the scene finished before its last key";
      // A road that gives the bread away must end without it; otherwise the entry value must
      // survive, so a run entered without bread expects none either way.
      EXPECT_EQ(run.has_bread, road.bread_after == BreadAfter::kAsOnEntry && bread);
      if (road.reads_as == nullptr) continue;
      const auto same = std::find_if(roads.begin(), roads.end(), [&](const Road& other) {
        return std::string_view(other.name) == road.reads_as;
      });
      // On failure this leaves the whole function, so the end iterator is never dereferenced and
      // later roads are not played.
      ASSERT_NE(same, roads.end()) << "no road named " << road.reads_as;
      EXPECT_EQ(run.transcript, RunScene(scene, bread, Keys(same->keys)).transcript)
          << "does not read as " << road.reads_as;
    }
  }
}

void UnlistedKeysAreAnsweredInPlace(Scene scene, std::span<const UnlistedKeys> cases) {
  for (const UnlistedKeys& c : cases) {
    for (const bool bread : BreadsFor(c.bread)) {
      SCOPED_TRACE(WithBread(c.name, bread));
      const SceneRun plain = RunScene(scene, bread, Keys(c.before + c.after));
      const SceneRun run = RunScene(scene, bread, Keys(c.before + c.unlisted + c.after));
      // The menu is the chunk before the wait the first unlisted key answers.
      const std::size_t menu = Keys(c.before).size();
      ASSERT_LT(menu, plain.chunks.size());
      Chunks expected(plain.chunks.begin(), plain.chunks.begin() + std::ptrdiff_t(menu) + 1);
      // Two unlisted keys insert two one-line chunks right after the menu; the rest of the plain
      // run follows unchanged.
      expected.insert(expected.end(), Keys(c.unlisted).size(), Lines{kNoSuchOption});
      expected.insert(expected.end(), plain.chunks.begin() + std::ptrdiff_t(menu) + 1, plain.chunks.end());
      EXPECT_EQ(run.chunks, expected);
      EXPECT_EQ(run.outcome, plain.outcome);
      EXPECT_EQ(run.has_bread, plain.has_bread);
    }
  }
}

}  // namespace kvarbunya::test_support
