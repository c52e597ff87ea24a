// Кварбуня on Windows: the game in its Win32 console, or in the stream console where
// standard input or output is redirected. The consoles are tried in order; the first
// that starts shows the game.
#include <memory>

#include "hosts/win32/console_host.h"
#include "scenes/scenes.h"
#include "shell/program.h"

int main() {
  using namespace kvarbunya;
  using HostFactory = std::unique_ptr<ConsoleHost> (*)();
  for (const HostFactory open : {OpenWin32ConsoleHost, OpenWin32StreamHost}) {
    if (const auto host = open()) return RunProgram(*host, StoryScenes());
  }
  return kExitBreakOrClose;  // the stream console always starts: never reached
}
