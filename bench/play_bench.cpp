// How fast the game plays, in process: whole play-throughs through a host that keeps
// nothing, and the console's line printing with its scrolling.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "scenes/scenes.h"
#include "console/console_window.h"
#include "shell/program.h"

namespace kvarbunya {
namespace {

// Answers every wait from a fixed road of keys, then closes the window.
class RoadHost : public ConsoleHost {
 public:
  explicit RoadHost(std::string_view road) : road_(road) {}
  void LineWritten(std::string_view text) override { bytes_ += text.size(); }
  void Show() override {}
  std::optional<HostEvent> PollEvent() override { return std::nullopt; }
  HostEvent WaitEvent(WaitKind) override {
    if (next_ == road_.size()) return HostEvent::Close();
    return HostEvent::Key(static_cast<unsigned char>(road_[next_++]));
  }
  void ReportError(std::string_view) override {}
  std::size_t bytes_ = 0;

 private:
  std::string_view road_;
  std::size_t next_ = 0;
};

// The title, the whole happy ending, and the key after THE END.
constexpr std::string_view kHappyEnding =
    " 4xx5xxxxxx5xxxxxxxxx1xxxxxxxxxxxx1x0xx5xxxxxxxx2\rxxxx";

void BM_HappyEnding(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    RoadHost host(kHappyEnding);
    // The road ends with the window closed in the finished state: exit code 0. Anything
    // else means the road no longer reaches the happy ending.
    if (RunProgram(host, StoryScenes()) != 0) {
      state.SkipWithError("the road did not reach the happy ending");
      break;
    }
    bytes += host.bytes_;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_HappyEnding);

void BM_WriteLineScrolling(benchmark::State& state) {
  RoadHost host("");
  ConsoleWindow window(host);
  const std::string line(103, '\xE0');
  for (auto _ : state) window.WriteLine(line);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteLineScrolling);

}  // namespace
}  // namespace kvarbunya

BENCHMARK_MAIN();
