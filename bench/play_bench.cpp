// How fast the game plays, in process: whole play-throughs through a host that keeps
// nothing, the console's line printing with its scrolling beside a plain copy of one
// row, and the conversion of a line to UTF-8.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "console/console_window.h"
#include "console/cp1251.h"
#include "console/story_text.h"
#include "scenes/scenes.h"
#include "shell/program.h"
#include "tools/story/golden_files.h"

namespace kvarbunya {
namespace {

// Answers every wait from a fixed road of keys, then closes the window.
class RoadHost : public ConsoleHost {
 public:
  explicit RoadHost(std::string_view road) : road_(road) {}
  void LineWritten(const StoryLine& line) override { bytes_ += line.cp1251.size(); }
  std::optional<HostEvent> PollEvent() override { return std::nullopt; }
  HostEvent WaitEvent(WaitKind) override {
    if (next_ == road_.size()) return HostEvent::Close();
    return HostEvent::Key(static_cast<unsigned char>(road_[next_++]));
  }
  void ReportError(const RunTimeError&) override {}
  std::size_t bytes_ = 0;

 private:
  std::string_view road_;
  std::size_t next_ = 0;
};

// The title, the whole happy ending, and the key after THE END, as the story's golden
// file records them; a typed line ends in Enter.
const std::string& HappyEndingRoad() {
  static const std::string road = [] {
    std::string keys;
    const auto happy_ending =
        story::ReadGoldenFile(std::filesystem::path(KVARBUNYA_SOURCE_DIR) / story::kHappyEndingPath);
    for (std::string key : happy_ending.at(0).keys) {
      if (!key.empty() && key.back() == '\n') key.back() = static_cast<char>(kKeyEnter);
      keys += key;
    }
    return keys;
  }();
  return road;
}

void BM_HappyEnding(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    RoadHost host(HappyEndingRoad());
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

// The least a printed line can cost: one row's cells copied into a buffer of rows.
void BM_RowMemcpy(benchmark::State& state) {
  static std::array<char, std::size_t{ConsoleWindow::kRows} * ConsoleWindow::kColumns> cells;
  const std::string line(ConsoleWindow::kColumns, '\xE0');
  std::size_t row = 0;
  for (auto _ : state) {
    std::memcpy(cells.data() + row * ConsoleWindow::kColumns, line.data(), line.size());
    benchmark::ClobberMemory();
    if (++row == ConsoleWindow::kRows) row = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RowMemcpy);

// A story line of 103 Cyrillic letters appended to the stream console's output as UTF-8.
void BM_LineToUtf8(benchmark::State& state) {
  const std::string line(103, '\xE0');
  std::string out;
  for (auto _ : state) {
    out.clear();
    AppendCp1251AsUtf8(out, line);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_LineToUtf8);

}  // namespace
}  // namespace kvarbunya

BENCHMARK_MAIN();
