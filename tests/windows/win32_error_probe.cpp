// A test harness for the Win32 console's error box, not the game: the program's real
// start and end in the Win32 console, with a story that fails.
#include "hosts/win32/console_host.h"
#include "shell/program.h"
#include "tests/support/failing_scenes.h"

int main() {
  using namespace kvarbunya;
  const auto host = OpenWin32ConsoleHost();
  if (!host) return 2;  // no console here: nothing to show
  return RunProgram(*host, test_support::FailingScenes());
}
