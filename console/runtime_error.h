// The run-time's error report: a failure that ends the program with its own exit code
// and the message "Runtime error %d at %04X:%04X.".
//
// The two numbers name the place of the failed operation: the first the part of the
// program (a unit), the second the operation within it. The places are listed below and
// in the README.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kvarbunya {

struct RunTimeError {
  int code;
  std::uint16_t unit;
  std::uint16_t operation;
};

// Exit codes.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitBreakOrClose = 255;
inline constexpr int kErrorWriteFault = 101;     // a line could not be written out
inline constexpr int kErrorInvalidNumber = 106;  // a typed number that is not a number
inline constexpr int kErrorOutOfMemory = 203;    // no memory: to open the console, or later

// Units.
inline constexpr std::uint16_t kUnitConsole = 0x0001;
inline constexpr std::uint16_t kUnitTypedNumber = 0x0002;
inline constexpr std::uint16_t kUnitProgram = 0x0003;

// Operations of the console unit.
inline constexpr std::uint16_t kOpOpenWindow = 0x0001;  // the screen buffer, the console's start
inline constexpr std::uint16_t kOpWriteLine = 0x0002;   // writing a printed line out
// Operations of the typed-number unit.
inline constexpr std::uint16_t kOpReadNumber = 0x0001;  // converting the typed word
// Operations of the program unit.
inline constexpr std::uint16_t kOpGoOn = 0x0001;  // anything the game needs once it runs

// The code a report names ("Runtime error 106 at 0002:0001." names 106), for a host that
// is handed the report and has to know the code the program ends with; nullopt for a
// text that names none.
constexpr std::optional<int> RunTimeErrorCodeOf(std::string_view report) {
  constexpr std::string_view kStart = "Runtime error ";
  if (report.substr(0, kStart.size()) != kStart) return std::nullopt;
  report.remove_prefix(kStart.size());
  int code = 0;
  std::size_t digits = 0;
  while (digits < report.size() && digits < 3 && report[digits] >= '0' && report[digits] <= '9') {
    code = code * 10 + (report[digits++] - '0');
  }
  if (digits == 0 || report.substr(digits, 1) != " ") return std::nullopt;
  return code;
}

}  // namespace kvarbunya
