// Prints the Graphviz map of the whole story, found by walking every road of it.
#include <iostream>

#include "scenes/scenes.h"
#include "tests/support/story_explorer.h"

int main() {
  const auto exploration = kvarbunya::testing::ExploreStory(kvarbunya::StoryScenes());
  for (const auto& fault : exploration.faults) std::cerr << "fault: " << fault << "\n";
  std::cout << kvarbunya::testing::StoryMapDot(exploration);
  return exploration.faults.empty() ? 0 : 1;
}
