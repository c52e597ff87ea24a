/*
 * Turns the arguments into a decision first and into output second. AnswerCommandLine only builds
 * the text, exit code and refusal flag, so a caller can show them its own way. HandleCommandLine
 * gives it the system's usage and prints the result: a refusal to standard error, help or version
 * through Answer to standard output. An empty optional passes through both and means the game
 * should run.
 */
#include "apps/command_line.h"

#include <string>

namespace kvarbunya {

namespace {

// A usage error, as the shell's own tools report one.
constexpr int kExitUsage = 2;

std::string Usage(std::string_view program, const command_line::SystemUsage& system) {
  std::string text = "Использование: ";
  text += program;
  text +=
      " [-h | --help | -V | --version]\n"
      "\n"
      "«Кварбуня» — юмористический текстовый квест на русском языке: ветвящийся сюжет,\n"
      "комические смерти и восемнадцать концовок.\n"
      "Без параметров программа запускает игру.\n"
      "\n"
      "Консоли:\n";
  // The system's texts for consoles and keys must end in a newline of their own, because the
  // literal after each begins with the one that makes the blank line. The last text, where more is
  // told, brings none and gets it below.
  text += system.consoles;
  text +=
      "\n"
      "Клавиши:\n"
      "  цифра            выбрать вариант меню (Enter не нужен);\n"
      "  любая клавиша    продолжить после паузы;\n"
      "  Escape           выйти после смерти (любая другая клавиша — начать заново);\n"
      "  Enter            ввести номер в списке желаний (Backspace стирает);\n";
  text += system.keys;
  text +=
      "\n"
      "Параметры:\n"
      "  -h, --help       показать эту справку и выйти;\n"
      "  -V, --version    показать версию и выйти.\n"
      "\n"
      "Подробнее: ";
  text += system.more;
  text += "\n";
  return text;
}

// Writes the answer out; a failed write is no success.
int Answer(const std::string& text, std::string_view program) {
  if (command_line::Write(command_line::Stream::kOutput, text)) return 0;
  std::string complaint(program);
  complaint += ": не удалось записать в стандартный вывод\n";
  // This write's own result is ignored: the exit code is 1 whether or not the complaint gets out.
  command_line::Write(command_line::Stream::kError, complaint);
  return 1;
}

}  // namespace

std::optional<CommandLineAnswer> AnswerCommandLine(int argc, const char* const* argv,
                                                   std::string_view program,
                                                   const command_line::SystemUsage& usage) {
  // Also covers an argc of 0, so argv[1] is read only when it exists.
  if (argc <= 1) return std::nullopt;
  const std::string_view argument = argv[1];
  if (argc == 2 && (argument == "--help" || argument == "-h"))
    return CommandLineAnswer{0, Usage(program, usage), false};
  if (argc == 2 && (argument == "--version" || argument == "-V")) {
    std::string text(program);
    text += " " KVARBUNYA_VERSION "\n";
    return CommandLineAnswer{0, text, false};
  }
  // The first argument that is not understood is named; an answer takes no company.
  const bool known = argument == "--help" || argument == "-h" || argument == "--version" || argument == "-V";
  // A known option gets here only when argc is above 2, since alone it has returned already, so
  // argv[2] exists. Both "--help x" and "x --help" name x; "-h -V" names -V.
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
  const auto answer = AnswerCommandLine(argc, argv, program, command_line::UsageOfSystem());
  if (!answer) return std::nullopt;
  if (answer->refused) {
    // A refusal skips Answer, so its exit code stays 2 even if this write fails.
    command_line::Write(command_line::Stream::kError, answer->text);
    return answer->exit_code;
  }
  return Answer(answer->text, program);
}

}  // namespace kvarbunya
