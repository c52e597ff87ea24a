// A test harness for the terminal console's error box, not the game: the program's
// real start and end on the terminal, with a story that fails.
#include "hosts/terminal/terminal_host.h"
#include "shell/program.h"
#include "tests/support/failing_scenes.h"

int main() {
  using namespace kvarbunya;
  const auto host = OpenTerminalHost();
  if (!host) return 2;  // no terminal console here: nothing to show
  return RunProgram(*host, test_support::FailingScenes());
}
