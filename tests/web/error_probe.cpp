// A test harness for the page's error box, not the game: the program's real start and
// end in the page, with every scene one that prints a line, waits for a key, and then
// fails as a typed word that is no number fails.
#include "console/runtime_error.h"
#include "hosts/web/web_host.h"
#include "shell/program.h"

namespace {

using namespace kvarbunya;

SceneOutcome FailingScene(Toolkit& t) {
  t.ShowLines({"Сейчас будет ошибка."_line});
  t.Pause();
  throw RunTimeError{kErrorInvalidNumber, kUnitTypedNumber, kOpReadNumber};
}

}  // namespace

int main() {
  WebHost host;
  SceneTable scenes;
  scenes.fill(FailingScene);
  const int code = RunProgram(host, scenes);
  EndPage(code);
  return code;
}
