// The command line's answers on Linux and other POSIX systems: the terminal's, the
// stream's and the window's keys, and the manual page.
#include <cstdio>

#include "apps/command_line.h"

namespace kvarbunya::command_line {

SystemUsage UsageOfSystem() {
  return {
      "  терминал         во весь экран, когда ввод и вывод — терминал, а TERM не dumb;\n"
      "  простая консоль  строки в стандартный вывод, клавиши со стандартного ввода:\n"
      "                   для конвейеров, скриптов и программ экранного доступа;\n"
      "  окно             kvarbunya-window: отдельное окно на рабочем столе.\n",
      "  Ctrl+C           закончить игру (текст остается на экране);\n"
      "  F10 или F12      закрыть игру в терминале; Ctrl+D — в простой консоли.\n",
      "man 6 kvarbunya"};
}

bool Write(Stream stream, std::string_view utf8) {
  std::FILE* file = stream == Stream::kOutput ? stdout : stderr;
  return std::fwrite(utf8.data(), 1, utf8.size(), file) == utf8.size() && std::fflush(file) == 0;
}

}  // namespace kvarbunya::command_line
