// What the game's executables make of their command line. The game itself takes no
// arguments; --help (-h) and --version (-V) answer and end the program, and anything
// else is refused.
#pragma once

#include <optional>
#include <string_view>

namespace kvarbunya {

// The exit code to end with when the command line is answered or refused; std::nullopt
// when there are no arguments and the game is to be played. `program` names the
// executable in what is printed.
std::optional<int> HandleCommandLine(int argc, const char* const* argv, std::string_view program);

}  // namespace kvarbunya
