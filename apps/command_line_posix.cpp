// The command line's answers on Linux and other POSIX systems: the terminal's, the
// stream's and the window's keys, and the manual page.
#include <cstdio>

#include "apps/command_line.h"

namespace kvarbunya::command_line {

std::string_view UsageBody() {
  return "\n"
         "«Кварбуня» - юмористический текстовый квест на русском языке: ветвящийся сюжет,\n"
         "комические смерти и восемнадцать концовок.\n"
         "Без параметров программа запускает игру.\n"
         "\n"
         "Консоли:\n"
         "  терминал        во весь экран, когда ввод и вывод - терминал, а TERM не dumb;\n"
         "  поток           строки в стандартный вывод, клавиши со стандартного ввода:\n"
         "                  для каналов, скриптов и программ чтения с экрана;\n"
         "  окно            kvarbunya-window: отдельное окно на рабочем столе.\n"
         "\n"
         "Клавиши:\n"
         "  цифра           выбрать вариант меню (Enter не нужен);\n"
         "  любая клавиша   продолжить после паузы;\n"
         "  Escape          выйти после смерти (любая другая клавиша - начать заново);\n"
         "  Enter           ввести номер в списке желаний (Backspace стирает);\n"
         "  Ctrl+C          закончить игру (текст остается на экране);\n"
         "  F10 или F12     закрыть игру в терминале; Ctrl+D - в потоке.\n"
         "\n"
         "Параметры:\n"
         "  -h, --help      показать эту справку и выйти;\n"
         "  -V, --version   показать версию и выйти.\n"
         "\n"
         "Подробнее: man 6 kvarbunya\n";
}

bool Write(Stream stream, std::string_view utf8) {
  std::FILE* file = stream == Stream::kOutput ? stdout : stderr;
  return std::fwrite(utf8.data(), 1, utf8.size(), file) == utf8.size() && std::fflush(file) == 0;
}

}  // namespace kvarbunya::command_line
