// Every road of the whole story, walked from the title screen.
#include "tools/story/story_explorer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

#include "scenes/scenes.h"

namespace kvarbunya::story {
namespace {

using ::testing::IsEmpty;

// The walk runs once, on the first call, and the static keeps its result for the life of the
// process, so the tests that read the real story share one read-only Exploration. A test that
// needs a changed story must call ExploreStory with its own table, as NoticesABrokenStory does.
const Exploration& Story() {
  static const Exploration exploration = ExploreStory(StoryScenes());
  return exploration;
}

TEST(StoryExplorer, EveryRoadKeepsTheRules) {
  // Every scene begins with a line, finishes with a hand-over, a death with the restart
  // prompt or an ending with its header; no story line is empty or over 103
  // characters; nothing is printed once the game is over.
  EXPECT_THAT(Story().faults, IsEmpty());
  // An empty fault list would also come from a walk that got nowhere, so the number of states must
  // show that it really went through the story.
  EXPECT_GT(Story().states, 100u);
}

TEST(StoryExplorer, DeathsAndEndingsAreAllThereAndNoMore) {
  // Keyed by scene and holding sets of passages: two roads that print the same text to the same
  // finish count once, so the numbers below are of distinct texts, not of roads.
  std::map<SceneId, std::set<std::vector<std::string>>> deaths, endings;
  for (const SceneRoad& road : Story().roads) {
    if (road.finish == Finish::kDeath) deaths[road.scene].insert(road.passage);
    if (road.finish == Finish::kEnding) endings[road.scene].insert(road.passage);
  }
  // Each pair is deaths, then endings: KulichkiScene {0, 5} means no death and five different
  // endings. Only scenes listed here are checked, so a new scene needs its own row.
  const std::map<SceneId, std::pair<std::size_t, std::size_t>> expected = {
      {SceneId::SpaceQuiz, {0, 0}},    {SceneId::StrangerScene, {4, 0}},  {SceneId::DarknessScene, {7, 0}},
      {SceneId::MonsterScene, {5, 0}}, {SceneId::DevilHallScene, {2, 0}}, {SceneId::KulichkiScene, {0, 5}},
      {SceneId::ImpsScene, {3, 0}},    {SceneId::SonsRiddle, {3, 0}},     {SceneId::WishList, {0, 13}},
  };
  for (const auto& [scene, counts] : expected) {
    // For a scene with no such finish, operator[] adds an empty set, which is what makes the zero
    // counts comparable.
    EXPECT_EQ(deaths[scene].size(), counts.first) << SceneName(scene) << " deaths";
    EXPECT_EQ(endings[scene].size(), counts.second) << SceneName(scene) << " endings";
  }
}

TEST(StoryExplorer, HandOversAreExactlyTheStorysGraph) {
  std::set<std::pair<SceneId, SceneId>> found;
  for (const SceneRoad& road : Story().roads) {
    if (road.finish == Finish::kHandOver) found.insert({road.scene, road.next});
  }
  using S = SceneId;
  const std::set<std::pair<SceneId, SceneId>> expected = {
      {S::SpaceQuiz, S::StrangerScene},    {S::StrangerScene, S::DarknessScene},
      {S::DarknessScene, S::MonsterScene}, {S::DarknessScene, S::DevilHallScene},
      {S::DarknessScene, S::ImpsScene},    {S::MonsterScene, S::DevilHallScene},
      {S::MonsterScene, S::KulichkiScene}, {S::DevilHallScene, S::KulichkiScene},
      {S::ImpsScene, S::KulichkiScene},    {S::ImpsScene, S::SonsRiddle},
      {S::SonsRiddle, S::WishList},
  };
  // Comparing whole sets fails on a missing hand-over as well as on an extra one; how many roads
  // take the same step makes no difference.
  EXPECT_EQ(found, expected);
}

TEST(StoryExplorer, TheBreadReachesEachSceneAsTheRoadsAllow) {
  std::map<SceneId, std::set<bool>> bread;
  for (const SceneRoad& road : Story().roads) bread[road.scene].insert(road.bread_at_entry);
  const std::set<bool> both = {false, true};
  // The set {true} demands at least one road into the scene and none without the bread; a scene
  // never reached would leave an empty set and fail too.
  EXPECT_EQ(bread[SceneId::SpaceQuiz], std::set<bool>{true});
  EXPECT_EQ(bread[SceneId::StrangerScene], std::set<bool>{true});
  EXPECT_EQ(bread[SceneId::DarknessScene], both);
  EXPECT_EQ(bread[SceneId::MonsterScene], both);
  EXPECT_EQ(bread[SceneId::DevilHallScene], both);
  EXPECT_EQ(bread[SceneId::KulichkiScene], both);
  EXPECT_EQ(bread[SceneId::ImpsScene], std::set<bool>{false});
  EXPECT_EQ(bread[SceneId::SonsRiddle], std::set<bool>{false});
  EXPECT_EQ(bread[SceneId::WishList], std::set<bool>{false});
}

// The walk must notice a broken story, or its silence above would mean nothing.
SceneOutcome SilentDeath(Toolkit& t) {
  t.ShowLines({"Вася исчез без следа."_line});
  return SceneOutcome::Restart();  // no restart prompt
}
SceneOutcome EndingWithoutHeader(Toolkit& t) {
  t.ShowLines({"Всё."_line});
  t.Pause();
  return SceneOutcome::EndProgram();
}
// The hand-over itself is one the real story has, so the fault lies in waiting before anything is
// printed.
SceneOutcome SilentStart(Toolkit& t) {
  t.Pause();
  return SceneOutcome::HandOver(SceneId::DarknessScene);
}

TEST(StoryExplorer, NoticesABrokenStory) {
  struct Break {
    Scene scene;
    std::string fault;
  };
  const Break breaks[] = {
      {SilentDeath, "StrangerScene finished without a hand-over, a death or an ending"},
      {EndingWithoutHeader, "StrangerScene ended the program without an ending's header"},
      {SilentStart, "StrangerScene did not begin with a line"},
  };
  for (const Break& b : breaks) {
    // A fresh copy for each round keeps one break from leaking into the next. StrangerScene is the
    // one replaced, and SpaceQuiz hands over to it, so the walk gets there.
    SceneTable broken = StoryScenes();
    broken[std::size_t(SceneId::StrangerScene)] = b.scene;
    // Only the beginning of one fault has to match; the walk may add detail after it or report
    // other faults as well.
    EXPECT_THAT(ExploreStory(broken).faults, ::testing::Contains(::testing::StartsWith(b.fault)));
  }
}

}  // namespace
}  // namespace kvarbunya::story
