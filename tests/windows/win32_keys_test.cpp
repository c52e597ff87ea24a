// The Win32 console's keys, as ReadConsoleInputW reports them: what each press means
// during play, and which close a finished game by the one rule every console asks.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "console/close_keys.h"
#include "hosts/win32/keys.h"

namespace kvarbunya::win32 {
namespace {

// Only the left Ctrl bit is set, so every Ctrl case below stands for the left key.
constexpr std::uint32_t kCtrl = kLeftCtrlPressed;
constexpr std::uint32_t kAlt = kLeftAltPressed;
// Windows reports AltGr as right Alt together with left Ctrl. A mapping that looked at the Ctrl
// bit alone would take a character typed with AltGr for a control key, which the euro case below
// guards against.
constexpr std::uint32_t kAltGr = kRightAltPressed | kLeftCtrlPressed;

// A press, with no modifiers unless given. For a letter the virtual key is the capital's code
// whatever the case or layout, so 'X' goes with u'x'; a character of 0 means the record carries
// none.
KeyRecord Down(std::uint16_t virtual_key, char16_t character, std::uint32_t state = 0) {
  return {true, virtual_key, character, state};
}

struct KeyCase {
  const char* what;
  KeyRecord record;
  // Empty when the record must give no event at all.
  std::optional<HostEvent> event;
};
// A case is named by what it is: its bytes (padding too) would name it differently
// from one run to the next.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

class MapKeyTest : public ::testing::TestWithParam<KeyCase> {};

// The optionals are compared whole, so an empty result matches only a case that expects none.
TEST_P(MapKeyTest, MeansWhatThePlayerPressed) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(MapKey(c.record), c.event) << c.what;
}

// Characters are expected as CP1251 bytes: Я is U+042F, 31 past А at U+0410, so 0xC0 + 31 = 0xDF,
// while ё lies outside that run, at 0xB8. Ctrl with a letter gives the letter's place in the
// alphabet even when the record has no character: Z is 26. C would be 3, but must come out as a
// break. A released key gives nothing, except Alt when its release carries the character typed on
// the keypad.
INSTANTIATE_TEST_SUITE_P(
    Keys, MapKeyTest,
    ::testing::Values(
        KeyCase{"a digit", Down('4', u'4'), HostEvent::Key('4')},
        KeyCase{"a Latin letter", Down('X', u'x'), HostEvent::Key('x')},
        KeyCase{"a Cyrillic capital (Я, 1071)", Down('Z', u'\u042F'), HostEvent::Key(0xDF)},
        KeyCase{"ё", Down(0xC0, u'\u0451'), HostEvent::Key(0xB8)},
        KeyCase{"a character typed with AltGr", Down('E', u'\u20AC', kAltGr), HostEvent::Key(0x88)},
        KeyCase{"a character CP1251 lacks", Down('A', u'\u00E4'), std::nullopt},
        KeyCase{"half of a surrogate pair", Down(0, u'\xD83D'), std::nullopt},
        KeyCase{"Enter", Down(kVkReturn, u'\r'), HostEvent::Key(kKeyEnter)},
        KeyCase{"Enter without a character", Down(kVkReturn, 0), HostEvent::Key(kKeyEnter)},
        KeyCase{"Backspace", Down(kVkBack, u'\b'), HostEvent::Key(kKeyBackspace)},
        KeyCase{"Backspace without a character", Down(kVkBack, 0), HostEvent::Key(kKeyBackspace)},
        KeyCase{"Tab", Down(kVkTab, u'\t'), HostEvent::Key(kKeyTab)},
        KeyCase{"Escape", Down(kVkEscape, 27), HostEvent::Key(kKeyEscape)},
        KeyCase{"Escape without a character, as Wine sends it", Down(kVkEscape, 0),
                HostEvent::Key(kKeyEscape)},
        KeyCase{"Escape with Alt, Wine's second of two quick ones", Down(kVkEscape, 0, kAlt),
                HostEvent::Key(kKeyEscape)},
        KeyCase{"Ctrl+A", Down('A', 1, kCtrl), HostEvent::Key(1)},
        KeyCase{"Ctrl+Z without a character", Down('Z', 0, kCtrl), HostEvent::Key(26)},
        KeyCase{"Ctrl+C", Down('C', 3, kCtrl), HostEvent::Break()},
        KeyCase{"Ctrl+C without a character", Down('C', 0, kCtrl), HostEvent::Break()},
        KeyCase{"Ctrl+Break", Down(kVkCancel, 0, kCtrl), HostEvent::Break()},
        KeyCase{"Up", Down(kVkUp, 0), HostEvent::Scroll(ScrollCommand::kLineUp)},
        KeyCase{"Down", Down(kVkDown, 0), HostEvent::Scroll(ScrollCommand::kLineDown)},
        KeyCase{"Page Up", Down(kVkPrior, 0), HostEvent::Scroll(ScrollCommand::kPageUp)},
        KeyCase{"Page Down", Down(kVkNext, 0), HostEvent::Scroll(ScrollCommand::kPageDown)},
        KeyCase{"Left", Down(kVkLeft, 0), HostEvent::Scroll(ScrollCommand::kColumnLeft)},
        KeyCase{"Right", Down(kVkRight, 0), HostEvent::Scroll(ScrollCommand::kColumnRight)},
        KeyCase{"Home", Down(kVkHome, 0), HostEvent::Scroll(ScrollCommand::kTop)},
        KeyCase{"Ctrl+End", Down(kVkEnd, 0, kCtrl), HostEvent::Scroll(ScrollCommand::kBottom)},
        KeyCase{"F10", Down(kVkF10, 0), std::nullopt}, KeyCase{"Shift alone", Down(0x10, 0), std::nullopt},
        KeyCase{"a key released", KeyRecord{false, 'X', u'x', 0}, std::nullopt},
        KeyCase{"Alt released after Alt+0255 on the keypad", KeyRecord{false, kVkMenu, u'\u044F', 0},
                HostEvent::Key(0xFF)}));

struct CloseCase {
  const char* what;
  KeyRecord record;
  // False both for a record that gives no event and for one whose event leaves the window open.
  bool closes;
};
// GoogleTest finds this by the argument's type, so it has to stay in the type's own namespace.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.what; }

// A fixture has one parameter type, so these cases need their own.
class ClosesFinishedWindowTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(ClosesFinishedWindowTest, TheTerminalConsolesKeysClose) {
  const CloseCase& c = GetParam();
  // The finished state has a mapping of its own: F10 gives no event through MapKey, yet must close
  // here. The has_value() test comes first because an empty optional must not be dereferenced.
  const std::optional<HostEvent> event = MapFinishedKey(c.record);
  EXPECT_EQ(event.has_value() && ClosesFinishedWindow(*event), c.closes) << c.what;
}

// The cases that must not close sit next to ones that do: q closes but Ctrl+Q (17) does not,
// Ctrl+D (4) closes but a plain d does not. Escape's release must not close even though it carries
// character 27, while Alt's release with a q does.
INSTANTIATE_TEST_SUITE_P(
    Keys, ClosesFinishedWindowTest,
    ::testing::Values(CloseCase{"Escape", Down(kVkEscape, 27), true},
                      CloseCase{"Escape without a character", Down(kVkEscape, 0), true},
                      CloseCase{"q", Down('Q', u'q'), true},
                      CloseCase{"the Q key in the Russian layout (й)", Down('Q', u'\u0439'), true},
                      CloseCase{"Ctrl+C", Down('C', 3, kCtrl), true}, CloseCase{"Q", Down('Q', u'Q'), true},
                      CloseCase{"Й", Down('Q', u'\u0419'), true},
                      CloseCase{"Ctrl+Break", Down(kVkCancel, 0, kCtrl), true},
                      CloseCase{"Ctrl+D", Down('D', 4, kCtrl), true},
                      CloseCase{"Ctrl+D without a character", Down('D', 0, kCtrl), true},
                      CloseCase{"F10", Down(kVkF10, 0), true},
                      CloseCase{"F10 released", KeyRecord{false, kVkF10, 0, 0}, false},
                      CloseCase{"q typed with Alt on the keypad, at Alt's release",
                                KeyRecord{false, kVkMenu, u'q', 0}, true},
                      CloseCase{"Ctrl+Q", Down('Q', 17, kCtrl), false},
                      CloseCase{"d", Down('D', u'd'), false},
                      CloseCase{"Enter", Down(kVkReturn, u'\r'), false},
                      CloseCase{"a scroll key", Down(kVkPrior, 0), false},
                      CloseCase{"Escape released", KeyRecord{false, kVkEscape, 27, 0}, false}));

}  // namespace
}  // namespace kvarbunya::win32
