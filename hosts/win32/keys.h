// Keys as the Win32 console reports them (ReadConsoleInputW's KEY_EVENT_RECORD), turned
// into window events. Pure: the record's fields are copied into KeyRecord, so tests feed
// it without a console.
//
// The character decides where there is one: Enter 13, Backspace 8, Tab 9, Escape 27,
// Ctrl with a letter 1 to 26, any other character as its CP1251 code (or nothing, where
// CP1251 lacks it). Where the character is 0 the virtual key decides: Wine and some
// keyboards deliver Escape, Enter and Ctrl with a letter so. The arrows, Page Up/Down
// and Home/End only scroll the view. Ctrl+C and Ctrl+Break are the break key (the
// console's control handler usually sees them first).
#pragma once

#include <cstdint>
#include <optional>

#include "console/host.h"
#include "hosts/win32/virtual_keys.h"

namespace kvarbunya::win32 {

using namespace virtual_keys;  // NOLINT(google-build-using-namespace): the VK_ names

// The control key state bits used here (dwControlKeyState).
inline constexpr std::uint32_t kRightAltPressed = 0x0001;
inline constexpr std::uint32_t kLeftAltPressed = 0x0002;
inline constexpr std::uint32_t kRightCtrlPressed = 0x0004;
inline constexpr std::uint32_t kLeftCtrlPressed = 0x0008;

// The fields of a KEY_EVENT_RECORD that matter here.
struct KeyRecord {
  bool key_down = true;
  std::uint16_t virtual_key = 0;
  char16_t character = 0;
  std::uint32_t control_state = 0;
};

// What a key press means during play: a key, a scroll or the break; nothing for a key
// release, a modifier alone, a function key or a character CP1251 lacks. A character
// typed as Alt with digits on the keypad arrives when Alt is released, and counts.
std::optional<HostEvent> MapKey(const KeyRecord& record);

// What a key press means once the game is over: F10, which is no key of the game's,
// is the close (by its virtual key); any other press means what it means during play.
// The console asks ClosesFinishedWindow (console/close_keys.h) of the event, the one
// rule of which keys close a finished window.
std::optional<HostEvent> MapFinishedKey(const KeyRecord& record);

}  // namespace kvarbunya::win32
