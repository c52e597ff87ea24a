// Кварбуня in a desktop window. The consoles are tried in order; the first that starts
// shows the game: the window, then, where no window opens (no display), the terminal,
// then the plain stream.
#include "apps/command_line.h"
#include "hosts/stream/stream_host.h"
#include "hosts/terminal/terminal_host.h"
#include "hosts/window/window_host.h"
#include "scenes/scenes.h"
#include "shell/program.h"

int main(int argc, char** argv) {
  using namespace kvarbunya;
  if (const auto code = HandleCommandLine(argc, argv, "kvarbunya-window")) return *code;
  return RunOnFirstConsole({OpenWindowHost, OpenTerminalHost, OpenStreamHost}, StoryScenes());
}
