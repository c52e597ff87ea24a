// Кварбуня: the program's entry. Chooses the console host by what standard input and
// output are, and runs the game on it.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "scenes/scenes.h"
#include "shell/console/signals.h"
#include "shell/console/stream_host.h"
#include "shell/console/terminal_host.h"
#include "shell/program.h"

namespace {

bool WantsTerminal() {
  const char* term = std::getenv("TERM");
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && term != nullptr &&
         *term != '\0' && std::strcmp(term, "dumb") != 0;
}

}  // namespace

int main() {
  using namespace kvarbunya;
  signals::Install();
  if (WantsTerminal()) {
    if (const auto host = OpenTerminalHost()) return RunProgram(*host, StoryScenes());
  }
  StreamHost host(STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
  return RunProgram(host, StoryScenes());
}
