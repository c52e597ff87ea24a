/*
 * Reads a typed line and converts its first word to a 32-bit number. TryReadNumberLine skips blank
 * lines, cuts out the word and passes it to ParseWholeNumber; ReadNumberLine turns an empty result
 * into a run-time error.
 */
#include "shell/read_number.h"

#include <algorithm>
#include <string>

#include "console/console_window.h"
#include "console/runtime_error.h"
#include "shell/toolkit.h"

namespace kvarbunya {

namespace {

std::optional<unsigned> HexDigit(char c) {
  if (c >= '0' && c <= '9') return unsigned(c - '0');
  if (c >= 'A' && c <= 'F') return unsigned(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return unsigned(c - 'a' + 10);
  return std::nullopt;
}

// The cast keeps CP1251 letters, 0x80 and above, from counting as blank where char is signed.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::optional<std::int32_t> ParseWholeNumber(std::string_view word) {
  bool negative = false;
  if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
    negative = word.front() == '-';
    word.remove_prefix(1);
  }
  const bool hex = !word.empty() && word.front() == '$';
  if (hex) word.remove_prefix(1);
  if (word.empty()) return std::nullopt;

  // The limit applies before the sign, so -2147483648 is refused, though it would fit.
  const std::uint64_t limit = hex ? 0xFFFFFFFFu : 0x7FFFFFFFu;
  const unsigned base = hex ? 16 : 10;
  std::uint64_t value = 0;
  for (const char c : word) {
    const auto digit = HexDigit(c);
    if (!digit || *digit >= base) return std::nullopt;
    // Checking after each digit keeps value within 32 bits, so the next multiplication cannot
    // overflow 64.
    value = value * base + *digit;
    if (value > limit) return std::nullopt;
  }
  const auto bits = static_cast<std::uint32_t>(value);
  // Negating unsigned bits avoids signed overflow: $FFFFFFFF gives -1, and -$FFFFFFFF gives 1.
  return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

std::int32_t Toolkit::ReadNumberLine() {
  const auto number = TryReadNumberLine();
  if (!number) throw RunTimeError{kErrorInvalidNumber, kUnitTypedNumber, kOpReadNumber};
  return *number;
}

std::optional<std::int32_t> Toolkit::TryReadNumberLine() {
  std::string line;
  std::size_t start = 0;
  Asked asked = TakeAsked();
  do {
    line = console_.ReadTypedLine(WaitHint::kNumber, asked);
    asked = Asked::kAgain;  // a blank line: the same prompt waits again
    start = 0;
    while (start < line.size() && IsBlank(line[start])) ++start;
  } while (start == line.size());

  std::size_t end = start;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  // Cutting comes before converting: 31 zeros followed by 15 read as 1.
  const std::string_view word = std::string_view(line).substr(start, std::min(end - start, kNumberWordLimit));
  // The rest of the line goes with it, whatever the word turns out to be.
  return ParseWholeNumber(word);
}

}  // namespace kvarbunya
