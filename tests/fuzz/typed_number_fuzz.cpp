// The typed line and the number read from it: any keys (Backspace, Tab, control keys,
// scrolls, type-ahead) up to Enter, then the first word as a whole number. What the
// game reads is checked against a second reading made another way.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/console_window.h"
#include "console/runtime_error.h"
#include "shell/read_number.h"
#include "shell/toolkit.h"
#include "tests/fuzz/fuzz_host.h"

namespace {

constexpr int kWaitBudget = 1000;

// The first word of the line, cut to what is converted; nullopt for a blank line.
std::optional<std::string_view> FirstWord(std::string_view line) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  std::size_t start = 0;
  while (start < line.size() && blank(line[start])) ++start;
  if (start == line.size()) return std::nullopt;
  std::size_t end = start;
  while (end < line.size() && !blank(line[end])) ++end;
  return line.substr(start, std::min(end - start, kvarbunya::kNumberWordLimit));
}

// The number in a word, by std::from_chars rather than digit by digit.
std::optional<std::int32_t> Reference(std::string_view word) {
  bool negative = false;
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
    negative = word[0] == '-';
    word.remove_prefix(1);
  }
  int base = 10;
  std::uint64_t limit = 0x7FFFFFFF;
  if (!word.empty() && word[0] == '$') {
    base = 16;
    limit = 0xFFFFFFFF;
    word.remove_prefix(1);
  }
  if (word.empty() || word[0] == '+' || word[0] == '-') return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  if (error != std::errc() || end != word.data() + word.size() || value > limit) return std::nullopt;
  const auto bits = static_cast<std::uint32_t>(value);
  return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvarbunya;
  fuzz::FuzzHost host(data, size, kWaitBudget);
  ConsoleWindow console(host);
  Toolkit toolkit(console);
  std::optional<std::int32_t> read;
  try {
    read = toolkit.ReadNumberLine();
  } catch (const RunTimeError& error) {
    if (host.WriteFailed()) {
      KV_FUZZ_CHECK(error.code == kErrorWriteFault, "a failed write");  // the bytes failed the output
      return 0;
    }
    KV_FUZZ_CHECK(error.code == kErrorInvalidNumber, "the only error of a typed number");
  } catch (const WindowClosed&) {
    return 0;
  } catch (const BreakPressed&) {
    return 0;
  }
  const auto word = FirstWord(host.LastLine());
  KV_FUZZ_CHECK(word.has_value(), "a number from a blank line");
  KV_FUZZ_CHECK(read == Reference(*word), host.LastLine());
  return 0;
}
