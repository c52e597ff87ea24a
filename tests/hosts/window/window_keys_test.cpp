// SDL's key presses and text input, as the window console turns them into events.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "hosts/window/end_line.h"
#include "hosts/window/error_box.h"
#include "hosts/window/keys.h"

namespace kvarbunya {
namespace {

// Checks, on plain values and with no window, how SDL key presses, modifier masks and typed text
// become console events, window commands and CP1251 bytes. Most tests walk a table of cases and
// hand each row to one function. The functions overlap, so the order in which a caller asks them
// matters: Ctrl+C is a break to KeyPressEvent, which is told of no selection, and a copy to
// WindowCommandOf when text is selected. Other presses are split between them: Alt+Enter gives no
// console event but is the full-screen command.
TEST(WindowKeys, KeyPresses) {
  struct Case {
    const char* what;
    // What the layout makes of the key. It decides first: on AZERTY, keycode a at the place of Q
    // gives 1 for A, not the 17 that Q would give.
    SDL_Keycode key;
    // The key's physical place, whatever the layout. It is what still finds C when the keycode is
    // a Cyrillic letter such as 0x0441.
    SDL_Scancode scancode;
    // SDL has separate bits for the left and right key of a pair. The tables mix the two sides, so
    // a check that looked at one side alone would fail here.
    Uint16 modifiers;
    // Empty where the press gives the console nothing.
    std::optional<HostEvent> event;
  };
  // Ctrl with a letter gives the letter's number in the alphabet, with or without Shift: A is 1, Z
  // is 26. C would be 3 but is the break instead. Super cancels the Ctrl meaning, so Super+Ctrl+A
  // gives nothing rather than 1.
  const Case cases[] = {
      {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, HostEvent::Key(kKeyEnter)},
      {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NONE, HostEvent::Key(kKeyEnter)},
      {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, HostEvent::Key(kKeyEscape)},
      {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, HostEvent::Key(kKeyBackspace)},
      {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, HostEvent::Key(kKeyTab)},
      {"Ctrl+A", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, HostEvent::Key(1)},
      {"Ctrl+Z", SDLK_z, SDL_SCANCODE_Z, KMOD_RCTRL, HostEvent::Key(26)},
      {"Ctrl+Shift+Z", SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_LSHIFT, HostEvent::Key(26)},
      {"Ctrl+C", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, HostEvent::Break()},
      // In a Russian layout the key of C means С; Ctrl with it is still Ctrl+C.
      {"Ctrl+С in a Russian layout", 0x0441, SDL_SCANCODE_C, KMOD_LCTRL, HostEvent::Break()},
      {"Ctrl+Ф in a Russian layout", 0x0444, SDL_SCANCODE_A, KMOD_LCTRL, HostEvent::Key(1)},
      // On AZERTY the key in Q's place means A: the meaning wins over the place.
      {"Ctrl+A on AZERTY", SDLK_a, SDL_SCANCODE_Q, KMOD_LCTRL, HostEvent::Key(1)},
      {"Ctrl+Break", SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL, HostEvent::Break()},
      {"Cancel", SDLK_CANCEL, SDL_SCANCODE_CANCEL, KMOD_NONE, HostEvent::Break()},
      {"Pause alone", SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_NONE, std::nullopt},
      {"Alt+F4", SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT, HostEvent::Close()},
      {"F4 alone", SDLK_F4, SDL_SCANCODE_F4, KMOD_NONE, std::nullopt},
      {"Up", SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, HostEvent::Scroll(ScrollCommand::kLineUp)},
      {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, HostEvent::Scroll(ScrollCommand::kLineDown)},
      {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, HostEvent::Scroll(ScrollCommand::kColumnLeft)},
      {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE, HostEvent::Scroll(ScrollCommand::kColumnRight)},
      {"Page Up", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_NONE, HostEvent::Scroll(ScrollCommand::kPageUp)},
      {"Page Down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE,
       HostEvent::Scroll(ScrollCommand::kPageDown)},
      {"Home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_NONE, HostEvent::Scroll(ScrollCommand::kTop)},
      {"Ctrl+Home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_LCTRL, HostEvent::Scroll(ScrollCommand::kTop)},
      {"End", SDLK_END, SDL_SCANCODE_END, KMOD_NONE, HostEvent::Scroll(ScrollCommand::kBottom)},
      {"Ctrl+End", SDLK_END, SDL_SCANCODE_END, KMOD_RCTRL, HostEvent::Scroll(ScrollCommand::kBottom)},
      // Characters come as text input, not here.
      {"a letter", SDLK_a, SDL_SCANCODE_A, KMOD_NONE, std::nullopt},
      {"a digit", SDLK_4, SDL_SCANCODE_4, KMOD_NONE, std::nullopt},
      {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, std::nullopt},
      {"Shift+A", SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, std::nullopt},
      // AltGr is Ctrl+Alt on some systems: it types a character.
      {"Ctrl+Alt+C", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LALT, std::nullopt},
      {"Ctrl+digit", SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL, std::nullopt},
      {"F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, std::nullopt},
      {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, std::nullopt},
      {"Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_NONE, std::nullopt},
      // Alt and Super with a key give nothing, as in a terminal.
      {"Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, std::nullopt},
      {"Alt+Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_RALT, std::nullopt},
      {"Alt+Up", SDLK_UP, SDL_SCANCODE_UP, KMOD_LALT, std::nullopt},
      {"Alt+A", SDLK_a, SDL_SCANCODE_A, KMOD_LALT, std::nullopt},
      {"Super+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LGUI, std::nullopt},
      {"Super+Ctrl+A", SDLK_a, SDL_SCANCODE_A, KMOD_LGUI | KMOD_LCTRL, std::nullopt},
      {"Super+Page Down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_RGUI, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two optionals are equal when both are empty or both hold equal events, so this catches an
    // unwanted event as well as a missing one. EXPECT, unlike ASSERT, lets the remaining rows run
    // after a failure.
    EXPECT_EQ(KeyPressEvent(c.key, c.scancode, c.modifiers), c.event);
  }
}

TEST(WindowKeys, TheWindowsOwnKeys) {
  struct Case {
    const char* what;
    SDL_Keycode key;
    SDL_Scancode scancode;
    Uint16 modifiers;
    std::optional<WindowCommand> command;
    // Last and with a default, because the rows fill the fields by position: those that leave it
    // out are tried with nothing selected.
    TextSelected selected = TextSelected::kNo;
  };
  // Shift makes no difference to Ctrl+=, since plus is a shifted character on many layouts, but it
  // does to Ctrl+C: with Shift it is a copy whether or not text is selected, and the selection is
  // not cleared. Ctrl+Break gives no command even with text selected, so it remains a way to break
  // when Ctrl+C would copy.
  const Case cases[] = {
      {"Ctrl+=", SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_LCTRL, WindowCommand::kZoomIn},
      {"Ctrl+Shift+= (plus)", SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_LCTRL | KMOD_LSHIFT,
       WindowCommand::kZoomIn},
      {"Ctrl+plus", SDLK_PLUS, SDL_SCANCODE_EQUALS, KMOD_RCTRL, WindowCommand::kZoomIn},
      {"Ctrl+keypad plus", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_LCTRL, WindowCommand::kZoomIn},
      {"Ctrl+minus", SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_LCTRL, WindowCommand::kZoomOut},
      {"Ctrl+keypad minus", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, KMOD_LCTRL, WindowCommand::kZoomOut},
      {"Ctrl+0", SDLK_0, SDL_SCANCODE_0, KMOD_LCTRL, WindowCommand::kZoomReset},
      {"Ctrl+keypad 0", SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_LCTRL, WindowCommand::kZoomReset},
      // A layout that puts another character on the key beside Backspace.
      {"Ctrl+key of = in another layout", 0x00B4, SDL_SCANCODE_EQUALS, KMOD_LCTRL, WindowCommand::kZoomIn},
      {"Ctrl+key of 0 in another layout", 0x00E0, SDL_SCANCODE_0, KMOD_LCTRL, WindowCommand::kZoomReset},
      {"= alone", SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_NONE, std::nullopt},
      {"0 alone", SDLK_0, SDL_SCANCODE_0, KMOD_NONE, std::nullopt},
      {"Ctrl+Alt+0 (AltGr)", SDLK_0, SDL_SCANCODE_0, KMOD_LCTRL | KMOD_LALT, std::nullopt},
      {"F11", SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, WindowCommand::kFullScreen},
      {"Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, WindowCommand::kFullScreen},
      {"Alt+keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT, WindowCommand::kFullScreen},
      {"Enter alone", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, std::nullopt},
      {"Ctrl+Shift+C", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LSHIFT, WindowCommand::kCopy},
      {"Ctrl+Shift+С in a Russian layout", 0x0441, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_RSHIFT,
       WindowCommand::kCopy},
      {"Ctrl+Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_RCTRL, WindowCommand::kCopy},
      {"Ctrl+C with nothing selected is not a copy", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, std::nullopt},
      {"Shift+C", SDLK_c, SDL_SCANCODE_C, KMOD_LSHIFT, std::nullopt},
      // With text selected, Ctrl+C copies it and clears the selection.
      {"Ctrl+C with text selected", SDLK_c, SDL_SCANCODE_C, KMOD_RCTRL, WindowCommand::kCopyAndClear,
       TextSelected::kYes},
      {"Ctrl+С in a Russian layout with text selected", 0x0441, SDL_SCANCODE_C, KMOD_LCTRL,
       WindowCommand::kCopyAndClear, TextSelected::kYes},
      {"Ctrl+Shift+C with text selected", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LSHIFT,
       WindowCommand::kCopy, TextSelected::kYes},
      {"Ctrl+Break with text selected", SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL, std::nullopt,
       TextSelected::kYes},
      {"C with text selected", SDLK_c, SDL_SCANCODE_C, KMOD_NONE, std::nullopt, TextSelected::kYes},
      {"Ctrl+Alt+C (AltGr) with text selected", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_RALT, std::nullopt,
       TextSelected::kYes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WindowCommandOf(c.key, c.scancode, c.modifiers, c.selected), c.command);
  }
}

// The modifiers alone decide whether text input counts as typing. This is the other half of
// KeyPressEvent: Ctrl+Alt+C gives no event there because its character is let through here.
TEST(WindowKeys, TextComesOnlyFromTyping) {
  struct Case {
    const char* what;
    Uint16 modifiers;
    bool types;
  };
  // The modifiers can't be judged one by one: Ctrl blocks text and so does Alt, yet both together
  // let it through. Shift doesn't lift a block, as Ctrl+Shift and Super+Shift show.
  const Case cases[] = {
      {"no modifier", KMOD_NONE, true},
      {"Shift", KMOD_LSHIFT, true},
      {"Caps Lock", KMOD_CAPS, true},
      {"AltGr as X names it", KMOD_MODE, true},
      {"Ctrl+Alt, AltGr elsewhere", KMOD_RCTRL | KMOD_RALT, true},
      {"Ctrl", KMOD_LCTRL, false},
      {"Ctrl+Shift", KMOD_LCTRL | KMOD_LSHIFT, false},
      {"Alt", KMOD_LALT, false},
      {"Super", KMOD_LGUI, false},
      {"Super+Shift", KMOD_RGUI | KMOD_LSHIFT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TypesText(c.modifiers), c.types);
  }
}

TEST(WindowKeys, TextInputBecomesCp1251) {
  struct Case {
    const char* utf8;
    // One byte for each character kept; empty when nothing in the input can be typed.
    std::string keys;
  };
  // The length changes on the way: "Жук" is six bytes of UTF-8 and three of CP1251. A character
  // that can't be converted is dropped by itself and its neighbours stay, as in "a😀b". Enter,
  // Escape and Tab are dropped here because KeyPressEvent already reports them; passing them on as
  // text could deliver them twice. In the last row, FF can't occur in UTF-8, and D0 begins a
  // two-byte character whose second byte never comes.
  const Case cases[] = {
      {"4", "4"},         {" ", " "},           {"Жук", "\xC6\xF3\xEA"},
      {"ёЁ", "\xB8\xA8"}, {"€№", "\x88\xB9"},   {"日本", ""},  // CP1251 has no such characters
      {"a😀b", "ab"},      {"\x1b\r\t", ""},                    // control characters are never text
      {"\x7f", ""},       {"x\xFFy\xD0", "xy"},                // broken UTF-8 is left out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(TextInputKeys(c.utf8), c.keys);
  }
}

// F10 closes the finished window by itself, as in the terminal; with a modifier it is
// no close, and no other key is (the rest come as the console's events).
TEST(WindowEndLine, F10ClosesTheFinishedWindow) {
  EXPECT_TRUE(ClosesFinishedWindowKey(SDLK_F10, KMOD_NONE));
  // Shift and Num Lock don't count as modifiers here. Num Lock is a state that may stay on all the
  // time, so comparing the mask with KMOD_NONE would leave F10 dead for whoever has it on.
  EXPECT_TRUE(ClosesFinishedWindowKey(SDLK_F10, KMOD_LSHIFT | KMOD_NUM));
  // One each of Ctrl, Alt and Super, the kinds that do stop F10.
  for (const Uint16 modifiers : {KMOD_LCTRL, KMOD_RALT, KMOD_LGUI})
    EXPECT_FALSE(ClosesFinishedWindowKey(SDLK_F10, modifiers));
  // Escape is among them: it dismisses the error box, but this function doesn't take it as closing
  // the finished window.
  for (const SDL_Keycode key : {SDLK_F12, SDLK_F4, SDLK_ESCAPE, SDLK_q})
    EXPECT_FALSE(ClosesFinishedWindowKey(key, KMOD_NONE));
}

// The function is given the keycode without modifiers, so it can't tell Enter from Alt+Enter: both
// dismiss the box.
TEST(WindowErrorBox, KeysThatDismissIt) {
  // The keypad's Enter has a keycode of its own, so it must be accepted separately from Return.
  for (const SDL_Keycode key : {SDLK_RETURN, SDLK_KP_ENTER, SDLK_SPACE, SDLK_ESCAPE}) {
    EXPECT_TRUE(DismissesErrorBox(key));
  }
  // SDL reports a modifier pressed by itself as a key too. Left Ctrl must not dismiss the box, or
  // just starting a Ctrl combination would take the message away.
  for (const SDL_Keycode key : {SDLK_a, SDLK_1, SDLK_TAB, SDLK_F1, SDLK_LCTRL})
    EXPECT_FALSE(DismissesErrorBox(key));
}

}  // namespace
}  // namespace kvarbunya
