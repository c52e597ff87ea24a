// What the game's executables make of their command line. The game itself takes no
// arguments; --help (-h) and --version (-V) answer and end the program, and anything
// else is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kvarbunya {

// What the command line comes to when it asks for anything but the game.
struct CommandLineAnswer {
  int exit_code = 0;
  std::string text;      // UTF-8: the help or the version, or why the line is refused
  bool refused = false;  // the text is an error's, for standard error
};

// The answer to the command line; std::nullopt when there are no arguments and the game
// is to be played. For a program that shows the answer its own way (a window's box).
std::optional<CommandLineAnswer> AnswerCommandLine(int argc, const char* const* argv,
                                                   std::string_view program);

// AnswerCommandLine, written to standard output (or a refusal to standard error): the
// exit code to end with when the command line is answered or refused; std::nullopt
// when there are no arguments and the game is to be played. `program` names the
// executable in what is printed.
std::optional<int> HandleCommandLine(int argc, const char* const* argv, std::string_view program);

}  // namespace kvarbunya
