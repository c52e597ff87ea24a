// Walks every road of the whole story and writes its golden files under the folder
// given (the source root, or a scratch folder to compare with it): the story map, the
// roads and the happy ending. Fails, naming the fault, where a road breaks the rules.
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "scenes/scenes.h"
#include "tools/story/golden_files.h"
#include "tools/story/story_explorer.h"

namespace {

bool Write(const std::filesystem::path& path, const std::string& text) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream file(path, std::ios::binary);
  file << text;
  file.close();
  if (!file) std::cerr << "kv_story_files: cannot write " << path.string() << "\n";
  return bool(file);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kvarbunya::story;
  if (argc != 2) {
    std::cerr << "usage: kv_story_files FOLDER\n";
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const auto scenes = kvarbunya::StoryScenes();
  const Exploration exploration = ExploreStory(scenes);
  for (const auto& fault : exploration.faults) std::cerr << "kv_story_files: fault: " << fault << "\n";
  std::string happy_ending;
  try {
    happy_ending = HappyEndingFile(scenes);
  } catch (const std::exception& error) {
    std::cerr << "kv_story_files: " << error.what() << "\n";
    return 1;
  }
  const bool written = Write(root / kStoryMapPath, StoryMapDot(exploration)) &&
                       Write(root / kRoadsPath, RoadsFile(exploration)) &&
                       Write(root / kHappyEndingPath, happy_ending);
  return written && exploration.faults.empty() ? 0 : 1;
}
