#include "apps/command_line.h"

#include <cstdio>
#include <string>

namespace kvarbunya {

namespace {

// A usage error, as the shell's own tools report one.
constexpr int kExitUsage = 2;

constexpr std::string_view kHelp =
    "\n"
    "«Кварбуня» — юмористический текстовый квест на русском языке: ветвящийся сюжет,\n"
    "комические смерти и восемнадцать концовок.\n"
    "Без параметров программа запускает игру.\n"
    "\n"
    "Консоли:\n"
    "  терминал         во весь экран, когда ввод и вывод — терминал, а TERM не dumb;\n"
    "  простая консоль  строки в стандартный вывод, клавиши со стандартного ввода:\n"
    "                   для конвейеров, скриптов и программ экранного доступа;\n"
    "  окно             kvarbunya-window: отдельное окно на рабочем столе.\n"
    "\n"
    "Клавиши:\n"
    "  цифра            выбрать вариант меню (Enter не нужен);\n"
    "  любая клавиша    продолжить после паузы;\n"
    "  Escape           выйти после смерти (любая другая клавиша — начать заново);\n"
    "  Enter            ввести номер в списке желаний (Backspace стирает);\n"
    "  Ctrl+C           закончить игру (текст остается на экране);\n"
    "  F10 или F12      закрыть игру в терминале; Ctrl+D — в простой консоли.\n"
    "\n"
    "Параметры:\n"
    "  -h, --help       показать эту справку и выйти;\n"
    "  -V, --version    показать версию и выйти.\n"
    "\n"
    "Подробнее: man 6 kvarbunya\n";

// Writes the answer out; a failed write is no success.
int Answer(const std::string& text, std::string_view program) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "%.*s: не удалось записать в стандартный вывод\n", static_cast<int>(program.size()),
               program.data());
  return 1;
}

}  // namespace

std::optional<CommandLineAnswer> AnswerCommandLine(int argc, const char* const* argv,
                                                   std::string_view program) {
  if (argc <= 1) return std::nullopt;
  const std::string_view argument = argv[1];
  if (argc == 2 && (argument == "--help" || argument == "-h")) {
    std::string text = "Использование: ";
    text += program;
    text += " [-h | --help | -V | --version]\n";
    text += kHelp;
    return CommandLineAnswer{0, text, false};
  }
  if (argc == 2 && (argument == "--version" || argument == "-V")) {
    std::string text(program);
    text += " " KVARBUNYA_VERSION "\n";
    return CommandLineAnswer{0, text, false};
  }
  // The first argument that is not understood is named; an answer takes no company.
  const bool known = argument == "--help" || argument == "-h" || argument == "--version" || argument == "-V";
  const std::string_view refused = known ? std::string_view(argv[2]) : argument;
  std::string text(program);
  text += ": неизвестный параметр «";
  text += refused;
  text += "»; справка: ";
  text += program;
  text += " --help\n";
  return CommandLineAnswer{kExitUsage, text, true};
}

std::optional<int> HandleCommandLine(int argc, const char* const* argv, std::string_view program) {
  const auto answer = AnswerCommandLine(argc, argv, program);
  if (!answer) return std::nullopt;
  if (answer->refused) {
    std::fputs(answer->text.c_str(), stderr);
    return answer->exit_code;
  }
  return Answer(answer->text, program);
}

}  // namespace kvarbunya
