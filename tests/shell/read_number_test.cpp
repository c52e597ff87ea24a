// Reading the wish number: what a typed line comes to, which words are numbers, and
// that the rest of the line is gone whatever the word turned out to be.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "console/console_window.h"
#include "console/runtime_error.h"
#include "shell/toolkit.h"
#include "tests/support/scene_test.h"

namespace kvarbunya {
namespace {

using test_support::Keys;
using test_support::ScriptedHost;
using test_support::Typed;
using Events = std::vector<HostEvent>;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
const std::optional<std::int32_t> kInvalid = std::nullopt;

const HostEvent kBackspace = HostEvent::Key(kKeyBackspace);
const HostEvent kTab = HostEvent::Key(kKeyTab);
const HostEvent kEnter = HostEvent::Key(kKeyEnter);
const HostEvent kCtrlZ = HostEvent::Key(26);
const HostEvent kEscape = HostEvent::Key(kKeyEscape);

Events operator+(Events a, const HostEvent& b) {
  a.push_back(b);
  return a;
}

// The number read, or nullopt for the run-time's invalid-number error.
std::optional<std::int32_t> ReadOrError(Toolkit& t) {
  try {
    return t.ReadNumberLine();
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.code, 106);
    return std::nullopt;
  }
}

std::optional<std::int32_t> TryRead(Toolkit& t) { return t.TryReadNumberLine(); }

// Both readings take a line alike; they differ only in how they say "not a number".
struct Reader {
  const char* name;
  std::optional<std::int32_t> (*read)(Toolkit&);
};
constexpr Reader kReaders[] = {{"ReadNumberLine", ReadOrError}, {"TryReadNumberLine", TryRead}};

struct Case {
  std::string name;
  Events typed;
  std::optional<std::int32_t> value;
  std::vector<std::string> echo;  // the typed lines as Enter left them on the screen
};

// Reads one number from the case's lines, then one more from a line typed after them:
// that second read gets 99 only if the first took nothing beyond its own line.
void Check(const Case& c) {
  for (const Reader& reader : kReaders) {
    SCOPED_TRACE(c.name + " by " + reader.name);
    ScriptedHost host(c.typed + Typed("99"));
    ConsoleWindow console(host);
    Toolkit t(console);
    EXPECT_EQ(reader.read(t), c.value);
    EXPECT_EQ(reader.read(t), 99);
    EXPECT_EQ(host.EventsLeft(), 0u);
    auto echo = c.echo;
    echo.push_back("99");
    EXPECT_EQ(host.Lines(), echo);
  }
}

std::string Zeros(std::size_t count) { return std::string(count, '0'); }

// A word typed on one line and ended with Enter.
Case Word(const std::string& text, std::optional<std::int32_t> value) {
  return {text, Typed(text), value, {text}};
}

TEST(ReadNumberLine, ReadsWholeNumbersAndRejectsEverythingElse) {
  const std::vector<Case> cases = {
      // Decimal, with and without a sign, leading zeros allowed.
      Word("0", 0),
      Word("7", 7),
      Word("+7", 7),
      Word("-7", -7),
      Word("-0", 0),
      Word("007", 7),
      Word("-0013", -13),
      Word("2147483647", kMax),
      Word("00000000002147483647", kMax),
      Word("-2147483647", -kMax),
      Word("2147483648", kInvalid),
      Word("-2147483648", kInvalid),
      Word("99999999999", kInvalid),
      Word("4294967298", kInvalid),
      // Hexadecimal after "$", digits in either case; above 7FFFFFFF it comes out negative.
      Word("$0", 0),
      Word("$ff", 255),
      Word("$FF", 255),
      Word("$fF", 255),
      Word("$10D", 269),
      Word("$7FFFFFFF", kMax),
      Word("$80000000", kMin),
      Word("$FFFFFFFF", -1),
      Word("$ffffffff", -1),
      Word("$0000000000FF", 255),
      Word("$100000000", kInvalid),
      Word("-$10", -16),
      Word("+$a", 10),
      Word("-$FFFFFFFF", 1),
      // Not numbers.
      Word("+", kInvalid),
      Word("-", kInvalid),
      Word("$", kInvalid),
      Word("-$", kInvalid),
      Word("$G", kInvalid),
      Word("$-1", kInvalid),
      Word("+-1", kInvalid),
      Word("--1", kInvalid),
      Word("1$", kInvalid),
      Word("ff", kInvalid),
      Word("0x10", kInvalid),
      Word("2.5", kInvalid),
      Word("2,5", kInvalid),
      Word("1e3", kInvalid),
      Word("2a", kInvalid),
      Word("a2", kInvalid),
      Word("abc", kInvalid),
      Word("два", kInvalid),
      Word("5я", kInvalid),
      // A no-break space (CP1251 A0) is no blank: it belongs to the word.
      Word("5\u00a0", kInvalid),
      // Blanks around the word; only the first word counts, the rest of the line is gone.
      Word("   42", 42),
      Word("42   ", 42),
      Word("2 7", 2),
      Word("2 abc", 2),
      Word("-5 xyz 8", -5),
      Word("abc 5", kInvalid),
      Word("2.5 3", kInvalid),
      // Only the first 32 characters of a word are converted.
      Word(Zeros(31) + "7abc", 7),
      Word(Zeros(32) + "5", 0),
      Word(Zeros(32) + "x", 0),
      Word(Zeros(31) + "x5", kInvalid),
      Word(Zeros(30) + "12", 12),
      Word("$" + Zeros(29) + "FFFFF", 255),
      Word("-" + Zeros(30) + "3" + "9", -3),
  };
  for (const Case& c : cases) Check(c);
}

TEST(ReadNumberLine, TakesTheLineAsTheConsoleTypedIt) {
  const std::string blanks125(125, ' ');
  const std::string blanks126(126, ' ');
  const std::vector<Case> cases = {
      {"an empty line, then a number", Typed("") + Typed("5"), 5, {"", "5"}},
      {"blank lines, then a number", Typed("   ") + Typed("") + Typed(" 8"), 8, {"   ", "", " 8"}},
      {"Tab is ignored", Keys("2") + kTab + Keys("7") + kEnter, 27, {"27"}},
      {"Escape is ignored", Keys("1") + kEscape + Keys("3") + kEnter, 13, {"13"}},
      {"Ctrl+Z is ignored", Keys("4") + kCtrlZ + kEnter, 4, {"4"}},
      {"a Tab is no blank between words", Keys("2") + kTab + Keys(" 7") + kEnter, 2, {"2 7"}},
      {"Backspace takes back a digit", Keys("5") + kBackspace + Keys("3") + kEnter, 3, {"3"}},
      {"Backspace takes back a letter", Keys("2a") + kBackspace + kEnter, 2, {"2"}},
      {"Backspace on an empty line does nothing", Events{kBackspace} + Keys("4") + kEnter, 4, {"4"}},
      {"Backspace back to an empty line", Keys("9") + kBackspace + kEnter + Typed("6"), 6, {"", "6"}},
      {"Backspace joins two words", Keys("1 ") + kBackspace + Keys("2") + kEnter, 12, {"12"}},
      {"the 127th character is dropped", Keys(blanks125 + "78") + kEnter, 7, {blanks125 + "7"}},
      {"a line full of blanks drops the number after it",
       Keys(blanks126 + "5") + kEnter + Typed("4"),
       4,
       {blanks126, "4"}},
      {"a full line takes a character again after Backspace",
       Keys(blanks125 + "78") + kBackspace + Keys("9") + kEnter,
       9,
       {blanks125 + "9"}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(ReadNumberLine, TypedDigitsWithoutEnterAreNoNumberYet) {
  for (const Reader& reader : kReaders) {
    SCOPED_TRACE(reader.name);
    ScriptedHost host(Keys("42"));
    ConsoleWindow console(host);
    Toolkit t(console);
    EXPECT_THROW(reader.read(t), WindowClosed);
    EXPECT_TRUE(host.RanOut());
    EXPECT_TRUE(host.Lines().empty());
  }
}

}  // namespace
}  // namespace kvarbunya
