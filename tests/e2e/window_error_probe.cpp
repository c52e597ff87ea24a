// A test harness for the window console's error box, not the game: the program's real
// start and end in the window, with a story that fails.
#include "hosts/window/window_host.h"
#include "shell/program.h"
#include "tests/support/failing_scenes.h"

int main() {
  using namespace kvarbunya;
  const auto host = OpenWindowHost();
  if (!host) return 2;  // no window here: nothing to show
  return RunProgram(*host, test_support::FailingScenes());
}
