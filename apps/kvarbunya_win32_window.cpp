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

namespace {

std::string Utf8(const wchar_t* wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(std::size_t(length > 0 ? length - 1 : 0), '\0');
  if (length > 1) WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  using namespace kvarbunya;
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8(argv[i]));
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  if (const auto answer = AnswerCommandLine(argc, pointers.data(), "kvarbunya-window")) {
    ShowProgramMessage(answer->text, answer->refused ? MessageKind::kRefusal : MessageKind::kAnswer);
    return answer->exit_code;
  }
  return RunOnFirstConsole({OpenWin32WindowHost}, StoryScenes());
}
