// A test harness for the window console's error box, not the game: the program's
// real start and end on the terminal, with every scene one that prints a line, waits
// for a key, and then fails as a typed word that is no number fails.
#include "hosts/window/window_host.h"
#include "shell/program.h"
#include "console/runtime_error.h"

namespace {

using namespace kvarbunya;

SceneOutcome FailingScene(Toolkit& t) {
  t.ShowLines({"Сейчас будет ошибка."_line});
  t.Pause();
  throw RunTimeError{kErrorInvalidNumber, kUnitTypedNumber, kOpReadNumber};
}

}  // namespace

int main() {
  const auto host = OpenWindowHost();
  if (!host) return 2;  // no window here: nothing to show
  SceneTable scenes;
  scenes.fill(FailingScene);
  return RunProgram(*host, scenes);
}
