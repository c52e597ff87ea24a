// The whole game driven by any key stream: every scene, restart, ending, break, close,
// scroll, resize and failed write the bytes come to, with a budget of waits so that each
// input ends; and the exit code is the one that way of ending has.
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
  const std::string detail = "exit code " + std::to_string(code);
  const std::string report = host.Report().value_or("");
  if (host.WriteFailed()) {
    // A failed write, in play or in the finished state, whatever came before it.
    KV_FUZZ_CHECK(code == kErrorWriteFault, detail);
    KV_FUZZ_CHECK(report == "Runtime error 101 at 0001:0002.", report);
  } else if (host.FirstEndInPlay() == HostEvent::Type::kClose) {
    KV_FUZZ_CHECK(code == kExitBreakOrClose && !host.SawFinished() && !host.Report(), detail);
  } else if (host.FirstEndInPlay() == HostEvent::Type::kBreak) {
    KV_FUZZ_CHECK(code == kExitBreakOrClose && host.SawFinished() && !host.Report(), detail);
  } else if (code == kErrorInvalidNumber) {
    // Play never reaches it (a wrong number is answered like one), but where it does,
    // it is reported.
    KV_FUZZ_CHECK(report == "Runtime error 106 at 0002:0001." && !host.SawFinished(), report);
  } else {
    // The game's own end: Escape at the restart prompt, or the key after an ending.
    KV_FUZZ_CHECK(code == kExitNormal && host.SawFinished() && !host.Report(), detail);
  }
  return 0;
}
