// What the game's executables make of their command line. The game itself takes no
// arguments; --help (-h) and --version (-V) answer and end the program, and anything
// else is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvarbunya {

// What the command line comes to when it asks for anything but the game.
struct CommandLineAnswer {
  int exit_code = 0;
  std::string text;      // UTF-8: the help or the version, or why the line is refused
  bool refused = false;  // the text is an error's, for standard error
};

namespace command_line {

// What the usage tells of one program: its consoles, the keys of its consoles (after the
// keys every console has), and where more is told.
struct SystemUsage {
  std::string_view consoles;
  std::string_view keys;
  std::string_view more;
};

}  // namespace command_line

// The answer to the command line; std::nullopt when there are no arguments and the game
// is to be played. For a program that shows the answer its own way (a window's box);
// `usage` is what its help tells of it.
std::optional<CommandLineAnswer> AnswerCommandLine(int argc, const char* const* argv,
                                                   std::string_view program,
                                                   const command_line::SystemUsage& usage);

// AnswerCommandLine, written to standard output (or a refusal to standard error): the
// exit code to end with when the command line is answered or refused; std::nullopt
// when there are no arguments and the game is to be played. `program` names the
// executable in what is printed. The arguments are UTF-8.
std::optional<int> HandleCommandLine(int argc, const char* const* argv, std::string_view program);

// What differs by system, in command_line_posix.cpp and command_line_win32.cpp.
namespace command_line {

// What the usage tells of this system's game, the program with every console.
SystemUsage UsageOfSystem();

enum class Stream { kOutput, kError };
// Writes UTF-8 text out whole: to a console as its own text (so that Cyrillic shows
// whatever its code page), elsewhere as the bytes. False when it could not be written.
bool Write(Stream stream, std::string_view utf8);

#ifdef _WIN32
// What the usage tells of kvarbunya-window.exe, the game in a window of its own.
SystemUsage UsageOfWindow();
// The arguments of wmain in UTF-8.
std::vector<std::string> Utf8Arguments(int argc, const wchar_t* const* argv);
#endif

}  // namespace command_line

}  // namespace kvarbunya
