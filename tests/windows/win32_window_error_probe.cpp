// A test harness for the Windows window's error box, not the game: the window program's
// real start and end, with a story that fails.
#include "hosts/win32_window/window_host.h"
#include "shell/program.h"
#include "tests/support/failing_scenes.h"

int wmain() {
  using namespace kvarbunya;
  return RunOnFirstConsole({OpenWin32WindowHost}, test_support::FailingScenes());
}
