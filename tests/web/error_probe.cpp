// A test harness for the page's error box, not the game: the program's real start and
// end in the page, with a story that fails.
#include "hosts/web/web_host.h"
#include "shell/program.h"
#include "tests/support/failing_scenes.h"

int main() {
  using namespace kvarbunya;
  WebHost host;
  const int code = RunProgram(host, test_support::FailingScenes());
  host.End(code);
  return code;
}
