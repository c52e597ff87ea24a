// The whole game driven by any key stream: every scene, restart, ending, break, close,
// scroll and resize the bytes come to, with a budget of waits so that each input ends.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/runtime_error.h"
#include "scenes/scenes.h"
#include "shell/program.h"
#include "tests/fuzz/fuzz_host.h"

namespace {

constexpr int kWaitBudget = 4000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvarbunya;
  fuzz::FuzzHost host(data, size, kWaitBudget);
  const int code = RunProgram(host, StoryScenes());
  // The game's own ends, the break keys and the close, and a non-number at the wishes.
  KV_FUZZ_CHECK(code == kExitNormal || code == kExitBreakOrClose || code == kErrorInvalidNumber, std::to_string(code));
  return 0;
}
