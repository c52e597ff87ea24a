// Кварбуня in a desktop window. The consoles are tried in order; the first that starts
// shows the game: the window, then, where no window opens (no display), the terminal,
// then the plain stream.
#include "hosts/stream/stream_host.h"
#include "hosts/terminal/terminal_host.h"
#include "hosts/window/window_host.h"
#include "scenes/scenes.h"
#include "shell/program.h"

int main() {
  using namespace kvarbunya;
  return RunOnFirstConsole({OpenWindowHost, OpenTerminalHost, OpenStreamHost}, StoryScenes());
}
