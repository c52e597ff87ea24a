// The window's keys as Windows reports them (WM_KEYDOWN and WM_SYSKEYDOWN with the
// modifiers held, WM_CHAR with a character), turned into window events. Pure: the
// message's fields are copied into KeyPress, so tests feed it without a window.
//
// As in the Linux window: characters come from WM_CHAR, which knows the keyboard layout
// and the input method, each turned into CP1251 (a character CP1251 lacks is ignored).
// Key presses give the rest: Enter, Escape, Backspace, Tab, Ctrl with a letter, the
// break keys and the keys that scroll the view. A few keys are the window's own (zoom,
// full screen, copy) and never reach the game; nor does Alt or the Windows key with any
// key (Alt+F4 is the system's: it closes the window, as its close button does).
#pragma once

#include <cstdint>
#include <optional>

#include "console/host.h"
#include "hosts/win32/virtual_keys.h"

namespace kvarbunya::win32_window {

using namespace virtual_keys;  // NOLINT(google-build-using-namespace): the VK_ names

// A key press: its virtual key (the letters are 'A' to 'Z' and the digits '0' to '9'
// in every layout, by the key's place) and the modifiers held.
struct KeyPress {
  std::uint16_t virtual_key = 0;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool windows = false;  // the Windows key
};

// What the window does itself, for a key the game never sees.
enum class WindowCommand {
  kZoomIn,          // Ctrl+plus (Ctrl+=, the keypad's plus)
  kZoomOut,         // Ctrl+minus
  kZoomReset,       // Ctrl+0: the font that fits the window, as at start
  kFullScreen,      // F11 or Alt+Enter: full screen, or back
  kCopy,            // Ctrl+Shift+C or Ctrl+Insert: the selection to the clipboard
  kCopyAndClear,    // Ctrl+C while text is selected: copied, and the selection cleared
  kClearSelection,  // Escape while text is selected
};

// The window's command for a key press; nullopt for every other key. Asked before
// KeyPressEvent, so that Ctrl+Shift+C copies and does not break. `selected`: text is
// selected. Ctrl+C on a selection copies, as in Windows Terminal: a player who selected
// text means to copy it; with nothing selected Ctrl+C is the break key.
std::optional<WindowCommand> WindowCommandOf(const KeyPress& key, bool selected);

// What a key press comes to in the game; nullopt for a key the console ignores and for
// the keys that give a character, which arrives as WM_CHAR.
//
// Ctrl with a letter is 1 to 26, by the letter's key, so Ctrl+C is the same key in a
// Russian layout. Ctrl+C and Ctrl+Break are the break key. Arrows, Page Up/Down and
// Home/End, with or without Ctrl, scroll. Alt or the Windows key with a key gives
// nothing; Ctrl with Alt is AltGr, which types.
std::optional<HostEvent> KeyPressEvent(const KeyPress& key);

// Whether a key press closes the finished window by itself: F10 without Ctrl, Alt or
// the Windows key. (The other close keys come as the console's events, which
// console/close_keys.h judges.)
bool ClosesFinishedWindowKey(const KeyPress& key);

// The CP1251 key of a WM_CHAR character typed with the modifiers held; nullopt for a
// control character (Enter and the like come as key presses), a character CP1251
// lacks, half of a surrogate pair, and text that a chord brought (Ctrl+0 is the zoom,
// not "0"; Alt with a key gives nothing). Ctrl with Alt is AltGr, and types.
std::optional<unsigned char> TypedKey(char16_t character, bool ctrl, bool alt);

}  // namespace kvarbunya::win32_window
