// The terminal console's keys: what ncursesw's get_wch hands over, and the escape
// sequences it leaves to us, turned into window events.
#include "hosts/terminal/keys.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kvarbunya {
namespace {

// A piece of input: characters as get_wch returns them (OK), or one key code.
struct Piece {
  // Empty for a key-code piece, so the character loop in Inputs adds nothing for it.
  std::u32string characters;
  // Negative means no code. Inputs treats 0 and up as a key code, so a piece made from text alone
  // must leave this at -1.
  int code = -1;
};
Piece Code(int code) { return {U"", code}; }

// Flattens the pieces, in order, into the single inputs get_wch would return one call at a time,
// so an escape sequence reaches the decoder character by character. {U"\x1b[1;3A"} becomes six
// inputs; {U"\x1b"} followed by Code(KEY_UP) becomes two, a character and then a key code.
std::vector<TerminalInput> Inputs(std::initializer_list<Piece> pieces) {
  std::vector<TerminalInput> inputs;
  for (const Piece& piece : pieces) {
    // Key codes and characters share number ranges, so each input must say which it is: KEY_UP is
    // 259, and so is the letter U+0103.
    if (piece.code >= 0) inputs.push_back(TerminalInput::KeyCode(piece.code));
    for (const char32_t c : piece.characters) inputs.push_back(TerminalInput::Character(int(c)));
  }
  return inputs;
}

// The Name overloads turn results into text that a case can list and a failure can print. Each one
// calls the overload above it, so this order of definition matters.
std::string Name(ScrollCommand command) {
  switch (command) {
    case ScrollCommand::kLineUp: return "up";
    case ScrollCommand::kLineDown: return "down";
    case ScrollCommand::kPageUp: return "page up";
    case ScrollCommand::kPageDown: return "page down";
    case ScrollCommand::kColumnLeft: return "left";
    case ScrollCommand::kColumnRight: return "right";
    case ScrollCommand::kTop: return "top";
    case ScrollCommand::kBottom: return "bottom";
  }
  // Reached just for a value outside the enumerators above. No case expects "?", so such a value
  // fails its comparison.
  return "?";
}

std::string Name(const HostEvent& event) {
  switch (event.type) {
    // The CP1251 code in decimal: 'a' reads "key 97" and я reads "key 255".
    case HostEvent::Type::kKey: return "key " + std::to_string(event.key);
    case HostEvent::Type::kScroll: return "scroll " + Name(event.scroll);
    case HostEvent::Type::kResize: return "resize";
    case HostEvent::Type::kBreak: return "break";
    case HostEvent::Type::kClose: return "close";
  }
  return "?";
}

std::string Name(const DecodedInput& decoded) {
  switch (decoded.kind) {
    case DecodedInput::Kind::kNothing: return "nothing";
    case DecodedInput::Kind::kEvent: return Name(decoded.event);
    case DecodedInput::Kind::kMouse: return "mouse";
    // Worded differently from the "resize" of a window event, so that a case can tell the
    // decoder's own resize result from a HostEvent.
    case DecodedInput::Kind::kResize: return "terminal resized";
    case DecodedInput::Kind::kSuspend: return "suspend";
  }
  return "?";
}

// The sequences some key codes stand for, as a terminal description binds them.
const std::map<int, std::string> kBound = {
    {KEY_MAX + 1, "\x1b[1;5H"},  // Ctrl+Home, a code ncurses makes up at run time
    {KEY_MAX + 2, "\x1b[1;5F"},  // Ctrl+End
    {KEY_MAX + 3, "\x1b[1;3H"},  // Alt+Home
    {KEY_F(52), "\x1b[1;3S"},    // Alt+F4, as xterm's description numbers it
    {KEY_F(22), "\x1b[21;2~"},   // Shift+F10
    {KEY_F(4), "\x1bOS"},        // F4
};

// The lookup handed to the decoder in place of a terminal description. A code without an entry
// gives an empty string, which is how KEY_MAX + 9 stands for a code bound to nothing.
std::string BoundSequence(int code) {
  const auto found = kBound.find(code);
  return found == kBound.end() ? "" : found->second;
}

// Everything the inputs come to, then, with `expire`, what waiting in vain adds.
std::vector<std::string> Decode(const std::vector<TerminalInput>& inputs, bool expire) {
  // A fresh decoder for each call, so a sequence left half read by one case cannot swallow the
  // start of the next.
  TerminalKeyDecoder decoder(BoundSequence);
  std::vector<std::string> names;
  for (const TerminalInput& input : inputs) {
    const DecodedInput decoded = decoder.Feed(input);
    // Inputs that come to nothing leave no entry, so a sequence swallowed whole shows as an empty
    // list.
    if (decoded.kind != DecodedInput::Kind::kNothing) names.push_back(Name(decoded));
  }
  if (expire) {
    // Stands in for the host's timeout without any real waiting: a pending lone Escape becomes
    // "key 27" here, while a torn "\x1b[1;" adds nothing.
    const DecodedInput decoded = decoder.Expire();
    if (decoded.kind != DecodedInput::Kind::kNothing) names.push_back(Name(decoded));
  }
  // Makes every case check the decoder's final state as well as its events. A case that doesn't
  // list this marker also claims that no sequence is still open at the end.
  if (decoder.NextWait() != TerminalKeyDecoder::Wait::kForever) names.push_back("(waits for more)");
  return names;
}

struct Case {
  const char* what;
  std::vector<TerminalInput> inputs;
  bool expire;  // the host waited and nothing more came
  // In order of arrival, with "(waits for more)" last if the decoder is left inside a sequence.
  std::vector<std::string> events;
};

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // EXPECT rather than ASSERT, so one wrong case doesn't hide those after it.
    EXPECT_EQ(Decode(c.inputs, c.expire), c.events) << c.what;
  }
}

// Keys are matched by character, not by number. Ж is U+0416 and becomes 198, its place in CP1251,
// while U+00FF is dropped even though 255 is a valid key there, the one for я.
TEST(TerminalKeys, CharactersBecomeCp1251Keys) {
  Check({
      {"a letter", Inputs({{U"a"}}), false, {"key 97"}},
      {"Enter, under nonl", Inputs({{U"\r"}}), false, {"key 13"}},
      {"Ctrl+J is its own key", Inputs({{U"\n"}}), false, {"key 10"}},
      {"Tab", Inputs({{U"\t"}}), false, {"key 9"}},
      {"Ctrl+Q, Ctrl+S, Ctrl+Y arrive in raw mode",
       Inputs({{U"\x11\x13\x19"}}),
       false,
       {"key 17", "key 19", "key 25"}},
      {"Ctrl+Z stops the game, as in any Unix terminal",
       Inputs({{U"\x1a"
                "4"}}),
       false,
       {"suspend", "key 52"}},
      {"Ctrl+C is the break key", Inputs({{U"\x03"}}), false, {"break"}},
      {"Backspace as 127, as 8 and as ncurses' key",
       Inputs({{U"\x7f\b"}, Code(KEY_BACKSPACE)}),
       false,
       {"key 8", "key 8", "key 8"}},
      {"0 and 28 to 31 are ignored", Inputs({{std::u32string(1, U'\0') + U"\x1c\x1d\x1e\x1f"}}), false, {}},
      {"Cyrillic", Inputs({{U"ЖжЁё"}}), false, {"key 198", "key 230", "key 168", "key 184"}},
      {"the rest of CP1251", Inputs({{U"№€«"}}), false, {"key 185", "key 136", "key 171"}},
      {"what CP1251 lacks, C1 controls among it", Inputs({{U"é\u0085\u00ff✓"}}), false, {}},
  });
}

// Codes made up at run time have no fixed meaning, so they go through BoundSequence: KEY_MAX + 1
// gives "\x1b[1;5H", which scrolls to the top. Modifiers count: KEY_F(22) is bound to Shift+F10
// and does nothing, though plain F10 closes.
TEST(TerminalKeys, KeyCodesScrollCloseOrAreIgnored) {
  Check({
      {"arrows",
       Inputs({Code(KEY_UP), Code(KEY_DOWN), Code(KEY_LEFT), Code(KEY_RIGHT)}),
       false,
       {"scroll up", "scroll down", "scroll left", "scroll right"}},
      {"pages, Home, End",
       Inputs({Code(KEY_PPAGE), Code(KEY_NPAGE), Code(KEY_HOME), Code(KEY_END)}),
       false,
       {"scroll page up", "scroll page down", "scroll top", "scroll bottom"}},
      {"with Shift",
       Inputs({Code(KEY_SR), Code(KEY_SF), Code(KEY_SHOME), Code(KEY_SEND)}),
       false,
       {"scroll up", "scroll down", "scroll top", "scroll bottom"}},
      {"F10 closes", Inputs({Code(KEY_F(10))}), false, {"close"}},
      {"F12 closes: the close key no terminal takes", Inputs({Code(KEY_F(12))}), false, {"close"}},
      {"F11 does not", Inputs({Code(KEY_F(11))}), false, {}},
      {"keypad Enter", Inputs({Code(KEY_ENTER)}), false, {"key 13"}},
      {"other keys are nothing",
       Inputs({Code(KEY_F(1)), Code(KEY_F(5)), Code(KEY_DC), Code(KEY_IC)}),
       false,
       {}},
      {"mouse and resize go to the host",
       Inputs({Code(KEY_MOUSE), Code(KEY_RESIZE)}),
       false,
       {"mouse", "terminal resized"}},
      {"run-time codes mean what their sequence means",
       Inputs({Code(KEY_MAX + 1), Code(KEY_MAX + 2)}),
       false,
       {"scroll top", "scroll bottom"}},
      {"Alt+F4 where the description names it", Inputs({Code(KEY_F(52))}), false, {"close"}},
      {"modified keys we do not use",
       Inputs({Code(KEY_MAX + 3), Code(KEY_F(22)), Code(KEY_F(4))}),
       false,
       {}},
      {"a code bound to nothing", Inputs({Code(KEY_MAX + 9)}), false, {}},
  });
}

// Cases with expire false and no marker show that the sequence ended by itself, without a timeout.
// In the X10 report, "\x1b[M" takes exactly three more characters, so "a41" vanishes and x is key
// 120. The overlong case must lose its forty digits and its final H too, leaking neither "key 49"
// nor a scroll.
TEST(TerminalKeys, EscapeAloneActsAndSequencesAreSwallowedWhole) {
  Check({
      {"a lone Escape", Inputs({{U"\x1b"}}), true, {"key 27"}},
      {"Escape waits for what is already there", Inputs({{U"\x1b"}}), false, {"(waits for more)"}},
      {"Alt+letter",
       Inputs({{U"\x1b"
                U"x"}}),
       true,
       {}},
      {"Alt+Cyrillic letter", Inputs({{U"\x1bя"}}), true, {}},
      {"Alt+Escape", Inputs({{U"\x1b\x1b"}}), true, {}},
      {"Alt with a key ncurses knows", Inputs({{U"\x1b"}, Code(KEY_UP)}), false, {}},
      {"a function key with modifiers", Inputs({{U"\x1b[15;3~"}}), false, {}},
      {"Alt+Up", Inputs({{U"\x1b[1;3A"}}), false, {}},
      {"an X10 mouse report, bytes that look like keys",
       Inputs({{U"\x1b[M"
                U"a41x"}}),
       false,
       {"key 120"}},
      {"an SGR mouse report", Inputs({{U"\x1b[<0;10;5M"}}), false, {}},
      {"a focus report", Inputs({{U"\x1b[I"}}), false, {}},
      {"the Linux console's F1", Inputs({{U"\x1b[[A"}}), false, {}},
      {"an overlong sequence", Inputs({{U"\x1b[" + std::u32string(40, U'1') + U"H"}}), false, {}},
      {"a torn sequence is dropped", Inputs({{U"\x1b[1;"}}), true, {}},
      {"a torn sequence waits a moment", Inputs({{U"\x1b[1;"}}), false, {"(waits for more)"}},
      {"a character breaks a sequence off and counts", Inputs({{U"\x1b[1я"}}), false, {"key 255"}},
      {"so does a key code", Inputs({{U"\x1b["}, Code(KEY_UP)}), false, {"scroll up"}},
      {"Escape breaks one off and starts its own", Inputs({{U"\x1b[1\x1b"}}), true, {"key 27"}},
      {"a mouse report after Escape", Inputs({{U"\x1b"}, Code(KEY_MOUSE)}), false, {"mouse"}},
  });
}

// The number after the semicolon is the modifier, 3 for Alt and 5 for Ctrl, and it decides the
// outcome: "\x1b[14;3~" closes but "\x1b[14~" doesn't, while "\x1b[24~" closes but "\x1b[24;5~"
// doesn't. An Escape in front of an F4 sequence or key code counts as Alt, so the decoder has to
// remember it until the key is complete.
TEST(TerminalKeys, SequencesNcursesLeftKeepTheirMeaning) {
  Check({
      {"Ctrl+Home, Ctrl+End", Inputs({{U"\x1b[1;5H\x1b[1;5F"}}), false, {"scroll top", "scroll bottom"}},
      {"Ctrl+arrows", Inputs({{U"\x1b[1;5A\x1b[1;5D"}}), false, {"scroll up", "scroll left"}},
      {"Ctrl+Page Up, Page Down",
       Inputs({{U"\x1b[5;5~\x1b[6;5~"}}),
       false,
       {"scroll page up", "scroll page down"}},
      {"vt220 Home and End",
       Inputs({{U"\x1b[1~\x1b[4~\x1b[7~\x1b[8~"}}),
       false,
       {"scroll top", "scroll bottom", "scroll top", "scroll bottom"}},
      {"rxvt's Ctrl and Shift",
       Inputs({{U"\x1b[5^\x1b[6$\x1bOa\x1b[b"}}),
       false,
       {"scroll page up", "scroll page down", "scroll up", "scroll down"}},
      {"F10", Inputs({{U"\x1b[21~"}}), false, {"close"}},
      {"F12", Inputs({{U"\x1b[24~"}}), false, {"close"}},
      {"Ctrl+F12 is not", Inputs({{U"\x1b[24;5~"}}), false, {}},
      {"Shift+F10 and rxvt's Ctrl+F10 are not", Inputs({{U"\x1b[21;2~\x1b[21^"}}), false, {}},
      {"Alt+F4, xterm", Inputs({{U"\x1b[1;3S"}}), false, {"close"}},
      {"Alt+F4, vt220 keys", Inputs({{U"\x1b[14;3~"}}), false, {"close"}},
      {"Alt+F4, rxvt", Inputs({{U"\x1b\x1b[14~"}}), false, {"close"}},
      {"Alt+F4, Meta sending Escape", Inputs({{U"\x1b"}, Code(KEY_F(4))}), false, {"close"}},
      {"F4 and Ctrl+F4 are not", Inputs({{U"\x1bOS\x1b[1;5S\x1b[14~"}}), false, {}},
      {"the keypad in application mode",
       Inputs({{U"\x1bOq\x1bOy\x1bOM"}}),
       false,
       {"key 49", "key 57", "key 13"}},
  });
}

// Calls the lookup directly, without a decoder. The string must be exactly one complete sequence:
// a missing final character or anything after it gives no meaning, even where the start alone, as
// "\x1b[A", is a known key.
TEST(TerminalKeys, MeaningOfAWholeSequence) {
  EXPECT_EQ(Name(*MeaningOfSequence("\x1b[1;5H")), "scroll top");
  EXPECT_EQ(Name(*MeaningOfSequence("\x1b[1;3S")), "close");
  EXPECT_FALSE(MeaningOfSequence("\x1bOS"));    // F4: no key of ours
  EXPECT_FALSE(MeaningOfSequence("\x1b[1;5"));  // not whole
  EXPECT_FALSE(MeaningOfSequence("\x1b[Ax"));   // a key, and then more
  EXPECT_FALSE(MeaningOfSequence(""));
}

}  // namespace
}  // namespace kvarbunya
