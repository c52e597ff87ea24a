// Кварбуня on Windows: the game in its Win32 console, or in the stream console where
// standard input or output is redirected. The consoles are tried in order; the first
// that starts shows the game. The command line is answered as on Linux.
#include <string>
#include <vector>

#include "apps/command_line.h"
#include "hosts/win32/console_host.h"
#include "scenes/scenes.h"
#include "shell/program.h"

int wmain(int argc, wchar_t** argv) {
  using namespace kvarbunya;
  const std::vector<std::string> arguments = command_line::Utf8Arguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  if (const auto code = HandleCommandLine(argc, pointers.data(), "kvarbunya")) return *code;
  return RunOnFirstConsole({OpenWin32ConsoleHost, OpenWin32StreamHost}, StoryScenes());
}
