// Кварбуня in a window of its own on Windows: kvarbunya-window.exe, a program of the
// GUI subsystem, with no console to print to; --help and --version show their text in a
// message box. Where the window cannot open, the game cannot be played: a message box
// says why.
#include <windows.h>

#include <string>
#include <vector>

#include "apps/command_line.h"
#include "hosts/win32_window/window_host.h"
#include "scenes/scenes.h"
#include "shell/program.h"

int wmain(int argc, wchar_t** argv) {
  using namespace kvarbunya;
  const std::vector<std::string> arguments = command_line::Utf8Arguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  if (const auto answer =
          AnswerCommandLine(argc, pointers.data(), "kvarbunya-window", command_line::UsageOfWindow())) {
    ShowProgramMessage(answer->text, answer->refused ? MessageKind::kRefusal : MessageKind::kAnswer);
    return answer->exit_code;
  }
  return RunOnFirstConsole({OpenWin32WindowHost}, StoryScenes());
}
