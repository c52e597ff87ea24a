#include "tests/support/scene_test.h"

#include <gtest/gtest.h>

#include "console/console_window.h"
#include "tools/story/story_explorer.h"

namespace kvarbunya {

void PrintTo(const SceneOutcome& outcome, std::ostream* os) {
  switch (outcome.kind()) {
    case SceneOutcome::Kind::kHandOver: *os << "HandOver(" << story::SceneName(outcome.next()) << ")"; break;
    case SceneOutcome::Kind::kRestart: *os << "Restart"; break;
    case SceneOutcome::Kind::kEndProgram: *os << "EndProgram"; break;
  }
}

test_support::Lines operator+(test_support::Lines a, const test_support::Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

test_support::Chunks operator+(test_support::Chunks a, const test_support::Chunks& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace kvarbunya

namespace kvarbunya::test_support {

SceneRun RunScene(Scene scene, bool has_bread, const std::vector<HostEvent>& script) {
  ScriptedHost host(script);
  ConsoleWindow console(host);
  Toolkit toolkit(console);
  toolkit.HasBread = has_bread;
  SceneRun run;
  try {
    run.outcome = scene(toolkit);
  } catch (const WindowClosed&) {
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
      EXPECT_EQ(run.chunks.back(), kNothing) << "printed after the last key";
      EXPECT_EQ(run.has_bread, road.bread_after == BreadAfter::kAsOnEntry && bread);
    }
  }
}

}  // namespace kvarbunya::test_support
