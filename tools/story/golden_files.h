// The story's golden files: what the story tool writes and the tests read back. Each
// is plain UTF-8 text in one format: a chunk (the lines the game printed before a
// wait), then the key pressed there as ">>> " and a Python string literal; lines
// beginning with "#" are comments.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "console/host.h"
#include "shell/toolkit.h"
#include "tools/story/story_explorer.h"

namespace kvarbunya::story {

// Where each file lives, relative to the source root.
inline const std::string kStoryMapPath = "docs/story-map.dot";
inline const std::string kRoadsPath = "tests/story/roads.txt";
inline const std::string kHappyEndingPath = "tests/e2e/happy_ending.txt";

// The keys of the happy ending from the title screen on, as a player presses them: a
// letter at every pause, the choices as digits, a typed number ending in "\n".
const std::vector<std::string>& HappyEndingKeys();
// The same keys as the events a host delivers.
std::vector<HostEvent> HappyEndingScript();

// Every road of every scene, in the explorer's order: its scene, the bread it was
// entered with, its chunks and keys, and how it finished.
std::string RoadsFile(const Exploration& exploration);

// The whole happy ending played from the title screen; throws std::runtime_error when
// the keys no longer reach the ending.
std::string HappyEndingFile(const SceneTable& scenes);

// A golden file read back: the roads file holds many roads, each after its "## "
// header; the happy ending is one road with no header.
struct GoldenRoad {
  std::string header;
  std::vector<std::vector<std::string>> chunks;  // one more than keys: the last is what followed
  std::vector<std::string> keys;                 // as pressed; a typed line ends in "\n"
};
// Throws std::runtime_error when the file cannot be read or a key is no literal.
std::vector<GoldenRoad> ReadGoldenFile(const std::filesystem::path& path);

}  // namespace kvarbunya::story
