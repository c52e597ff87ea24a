// Кварбуня: the game in a terminal, or in a plain stream where there is none. The
// consoles are tried in order; the first that starts shows the game.
#include "apps/command_line.h"
#include "hosts/posix/standard_fds.h"
#include "hosts/stream/stream_host.h"
#include "hosts/terminal/terminal_host.h"
#include "scenes/scenes.h"
#include "shell/program.h"

int main(int argc, char** argv) {
  using namespace kvarbunya;
  if (const auto code = HandleCommandLine(argc, argv, "kvarbunya")) return *code;
  posix::OpenStandardDescriptors();  // before anything opens a descriptor
  return RunOnFirstConsole({OpenTerminalHost, OpenStreamHost}, StoryScenes());
}
