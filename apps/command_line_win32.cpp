// The command line's answers on Windows: the Win32 console's keys, no manual page, and
// text that reaches a console as its own (WriteConsoleW), whatever its code page, and
// a pipe or file as UTF-8.
#include <windows.h>

#include "apps/command_line.h"

namespace kvarbunya::command_line {

// The views point at string literals, which last as long as the program, so the result can be
// copied and kept freely.
SystemUsage UsageOfSystem() {
  return {
      "  консоль          окно консоли: свое или cmd, PowerShell, Windows Terminal;\n"
      "  простая консоль  когда ввод или вывод перенаправлен: строки в UTF-8\n"
      "                   в стандартный вывод, клавиши со стандартного ввода.\n",
      "  стрелки, Page Up, Page Down, Home, End\n"
      "                   прокрутить текст;\n"
      "  Ctrl+C или Ctrl+Break\n"
      "                   закончить игру (текст остается на экране);\n"
      "  Escape, Q, Ctrl+C, Ctrl+D или F10\n"
      "                   закрыть окно, когда игра окончена.\n",
      "readme.txt рядом с kvarbunya.exe"};
}

SystemUsage UsageOfWindow() {
  return {
      "  окно             собственное окно игры; kvarbunya.exe — та же игра\n"
      "                   в окне консоли.\n",
      "  щелчок мышью     выбрать вариант или продолжить после паузы;\n"
      "  стрелки, Page Up, Page Down, Home, End\n"
      "                   прокрутить текст;\n"
      "  Ctrl и плюс или минус (или Ctrl и колесо мыши)\n"
      "                   крупнее или мельче; Ctrl+0 — прежний размер;\n"
      "  F11 или Alt+Enter\n"
      "                   во весь экран и обратно;\n"
      "  Ctrl+C           скопировать выделенный мышью текст, а без выделения\n"
      "                   закончить игру (текст остается на экране);\n"
      "  Ctrl+Break       закончить игру;\n"
      "  Escape, Q, Ctrl+C, Ctrl+D или F10\n"
      "                   закрыть окно, когда игра окончена.\n",
      "readme.txt рядом с kvarbunya-window.exe"};
}

bool Write(Stream stream, std::string_view utf8) {
  HANDLE handle = GetStdHandle(stream == Stream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  // A process without a standard stream, such as a GUI program started without one, can get a null
  // handle here; that counts as a failed write.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  // Nothing to write is a success. It must be settled before the conversion, which fails on a
  // length of zero and would turn this into false.
  if (utf8.empty()) return true;
  DWORD mode = 0;
  // The mode itself is not used: the call succeeds only on a console handle, and that tells a
  // console from a pipe or file.
  if (GetConsoleMode(handle, &mode)) {
    // The first call only counts UTF-16 units, the second fills the string. With the byte count
    // given, no terminating NUL is included: "Да" is 4 bytes and gives 2. A failed conversion
    // gives 0, which the return below reports as false.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
    DWORD written = 0;
    return length > 0 && WriteConsoleW(handle, text.data(), static_cast<DWORD>(length), &written, nullptr) &&
           written == static_cast<DWORD>(length);
  }
  DWORD written = 0;
  // The bytes go out unconverted, and a short write counts as a failure, as it does on a console.
  return WriteFile(handle, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) &&
         written == utf8.size();
}

// Gives one string for each argument in the same order, so the caller's argc still fits. The
// strings own their bytes; pointers taken from them hold only while the vector lives unchanged.
std::vector<std::string> Utf8Arguments(int argc, const wchar_t* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    // The length of -1 makes the count include the terminating NUL: L"-h" gives 3, and the string
    // is cut to 2 below.
    const int length = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    // A failed conversion still gets one byte, so the cut leaves an empty string instead of going
    // below zero, and later arguments keep their index.
    std::string argument(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    if (length > 0) WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, argument.data(), length, nullptr, nullptr);
    argument.resize(argument.size() - 1);  // the terminating NUL
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace kvarbunya::command_line
