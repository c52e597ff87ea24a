// A test harness for the Win32 console's painting, not the game: the story in the real
// Win32 console host, which counts the calls each wait costs of the console's screen
// buffer; the counts go to standard error once the console is given back.
#include <cstdio>

#include "hosts/win32/console_host.h"
#include "scenes/scenes.h"
#include "shell/program.h"

int main() {
  using namespace kvarbunya;
  Win32ConsoleCalls calls;
  int code = 0;
  {
    const auto host = OpenCountedWin32ConsoleHost(calls);
    if (!host) return 2;  // no console here: nothing to count
    code = RunProgram(*host, StoryScenes());
  }
  std::fprintf(stderr, "frames %d, a wait at most: GetConsoleScreenBufferInfo %d, WriteConsoleOutputW %d\n",
               calls.frames, calls.most_buffer_info, calls.most_output_writes);
  return code;
}
