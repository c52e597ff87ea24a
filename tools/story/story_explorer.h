// Walks every road of the whole story through the scripted console: from the title
// screen, at every wait it tries each digit, Escape and a letter (a sample of typed
// numbers at a typed line), follows every distinct thing the game does next, and
// records each scene as it was played: the keys pressed in it, the bread it was
// entered with, how it finished, every chunk it printed between waits, and the passage
// it finished with.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell/toolkit.h"

namespace kvarbunya::story {

// The scene's name in code, for faults, maps and test traces.
std::string_view SceneName(SceneId id);

// How a scene finished on one road.
enum class Finish {
  kHandOver,  // handed over to `next`
  kDeath,     // its last line was the restart prompt
  kEnding,    // it ended the program through an ending
  kLoop,      // it came back where the road had been (a wrong answer asked again)
};

struct SceneRoad {
  SceneId scene;
  bool bread_at_entry;
  bool bread_at_exit;
  std::vector<std::string> keys;  // what was pressed in the scene, in order: a label per wait
  Finish finish;
  SceneId next = SceneId::SpaceQuiz;  // kHandOver only
  // Death and ending: the lines printed since the last wait (the prompt and the
  // wait after an ending not included).
  std::vector<std::string> passage;
  // What printed before each of the scene's waits, then what printed after its last key
  // (one chunk more than keys). A typed line's echo begins the chunk after it.
  std::vector<std::vector<std::string>> chunks;
  bool operator<(const SceneRoad& other) const;
};

struct Exploration {
  std::set<SceneRoad> roads;
  // Faults seen while walking; empty when every road keeps the rules.
  std::vector<std::string> faults;
  std::size_t plays = 0;        // whole games run
  std::size_t states = 0;       // distinct waits explored
  std::size_t story_lines = 0;  // distinct story lines seen
};

Exploration ExploreStory(const SceneTable& scenes);

// The labels of the keys in SceneRoad::keys: a pause (any key did the same), Escape; a
// digit or a letter stands for itself, a typed line is its text in double quotes.
inline const std::string kPauseLabel = "·";
inline const std::string kEscapeLabel = "Esc";

// The Graphviz map of every scene and road found.
std::string StoryMapDot(const Exploration& exploration);

}  // namespace kvarbunya::story
