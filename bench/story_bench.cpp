// The story explorer's walk of every road of the whole story, in process.
#include <benchmark/benchmark.h>

#include "scenes/scenes.h"
#include "tools/story/story_explorer.h"

namespace kvarbunya {
namespace {

void BM_ExploreEveryRoad(benchmark::State& state) {
  std::size_t plays = 0;
  for (auto _ : state) {
    const story::Exploration exploration = story::ExploreStory(StoryScenes());
    if (!exploration.faults.empty()) {
      state.SkipWithError("the story explorer found faults");
      break;
    }
    plays = exploration.plays;
  }
  state.counters["plays"] = static_cast<double>(plays);
}
BENCHMARK(BM_ExploreEveryRoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kvarbunya

BENCHMARK_MAIN();
