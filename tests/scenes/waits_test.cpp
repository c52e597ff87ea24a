// What every wait of every road is for, as the toolkit tells the console, and what the
// frame offers there to be chosen: each road of tests/story/roads.txt played again
// scene by scene, its frames looked at wait by wait.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "console/console_window.h"
#include "console/cp1251.h"
#include "scenes/scenes.h"
#include "tests/support/scene_test.h"
#include "tools/story/story_explorer.h"

namespace kvarbunya::test_support {
namespace {

struct Wait {
  WaitHint hint = WaitHint::kPause;
  std::vector<std::string> keys;  // of the choices offered
  std::vector<std::string> rows;  // the first row of each, UTF-8
};

// The options a prompt printed (UTF-8 lines), with the keys that choose them.
std::vector<std::string> OptionKeys(const std::vector<std::string>& lines, bool typed) {
  std::vector<std::string> keys;
  for (const std::string& line : lines) {
    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    if (digits == 0 || line.compare(digits, 2, ". ") != 0) continue;
    if (!typed && digits > 1) continue;
    keys.push_back(line.substr(0, digits) + (typed ? "\r" : ""));
  }
  return keys;
}

Scene SceneNamed(std::string_view name) {
  const SceneTable scenes = StoryScenes();
  for (std::size_t id = 0; id < kSceneCount; ++id) {
    if (story::SceneName(SceneId(id)) == name) return scenes[id];
  }
  return nullptr;
}

TEST(Waits, EveryWaitOfEveryRoadSaysWhatItIsForAndOffersTheMenusOptions) {
  std::size_t menus = 0;
  for (const story::GoldenRoad& road : GoldenRoads()) {
    const std::string name = road.header.substr(0, road.header.find(','));
    const Scene scene = SceneNamed(name);
    ASSERT_NE(scene, nullptr) << road.header;
    // The events of each key, and where each key's begin.
    std::vector<HostEvent> script;
    std::vector<std::size_t> starts;
    for (const std::string& key : road.keys) {
      starts.push_back(script.size());
      const bool typed = key.ends_with('\n');
      script = script + (typed ? Typed(key.substr(0, key.size() - 1)) : Keys(key));
    }
    ScriptedHost host(script);
    ConsoleWindow console(host);
    Toolkit toolkit(console);
    const std::string entry = road.header.substr(0, road.header.find(";"));  // the scene, the bread on entry
    toolkit.HasBread = entry.find("without the bread") == std::string::npos;
    std::vector<Wait> waits;
    host.OnPresent([&](const Frame& frame, const FrameChange&) {
      const std::size_t taken = script.size() - host.EventsLeft();
      if (waits.size() >= starts.size() || taken != starts[waits.size()]) return;
      Wait wait{frame.hint, {}, {}};
      for (const Choice& choice : frame.choices) {
        wait.keys.push_back(choice.keys);
        wait.rows.push_back(Cp1251ToUtf8(frame.Text(choice.first_row)));
      }
      waits.push_back(wait);
    });
    try {
      scene(toolkit);
    } catch (const WindowClosed&) {
    }
    ASSERT_EQ(waits.size(), road.keys.size()) << road.header;
    std::vector<std::string> prompt;  // the lines of the prompt a menu asked again shows
    for (std::size_t i = 0; i < waits.size(); ++i) {
      const std::vector<std::string>& chunk = road.chunks[i];
      const std::string& key = road.keys[i];
      const std::string trace = road.header + ", wait " + std::to_string(i);
      WaitHint expected = WaitHint::kMenu;
      if (key.ends_with('\n')) {
        expected = WaitHint::kNumber;
      } else if (!chunk.empty() && chunk.back() == kRestartPrompt) {
        expected = WaitHint::kRestart;
      } else if (key == "x") {
        expected = WaitHint::kPause;
      }
      EXPECT_EQ(int(waits[i].hint), int(expected)) << trace;
      const bool asked_again = !chunk.empty() && chunk.back() == kNoSuchOption;
      if (!asked_again) prompt = chunk;
      const bool offers = expected == WaitHint::kMenu || expected == WaitHint::kNumber;
      const std::vector<std::string> keys =
          offers ? OptionKeys(prompt, expected == WaitHint::kNumber) : std::vector<std::string>{};
      EXPECT_EQ(waits[i].keys, keys) << trace;
      for (std::size_t c = 0; c < waits[i].rows.size(); ++c) {
        const std::string digits = keys[c].substr(0, keys[c].find('\r'));
        EXPECT_TRUE(waits[i].rows[c].starts_with(digits + ". ")) << trace << ": " << waits[i].rows[c];
      }
      if (!keys.empty()) ++menus;
    }
  }
  EXPECT_GT(menus, 100u);
}

}  // namespace
}  // namespace kvarbunya::test_support
