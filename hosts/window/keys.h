// SDL's keys and text input, turned into window events. Pure: no SDL call is made, only
// its key codes are read, so tests feed it without a display.
//
// Characters come from text input, which knows the keyboard layout and the input method:
// UTF-8, one character after another, each turned into CP1251 (a character CP1251 lacks
// is ignored). Key presses give the rest: Enter, Escape, Backspace, Tab, Ctrl with a
// letter, the break keys, Alt+F4, and the keys that scroll the view. A few keys are the
// window's own (zoom, full screen, copy) and never reach the game.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <optional>
#include <string>
#include <string_view>

#include "console/host.h"

namespace kvarbunya {

// What a key press comes to; nullopt for a key the console ignores and for the keys
// that give a character, which arrives as text input.
//
// Ctrl with a letter is 1 to 26, the letter taken from the key's meaning in the layout
// when that is a Latin letter and from its place on the keyboard otherwise, so Ctrl+C
// is the same key in a Russian layout. Ctrl+C, Ctrl+Break (Ctrl+Pause) and the Cancel
// key are the break key. Arrows, Page Up/Down and Home/End, with or without Ctrl,
// scroll.
// Alt or Super with a key gives nothing, as in a terminal, except Alt+F4.
std::optional<HostEvent> KeyPressEvent(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers);

// What the window does itself, for a key the game never sees.
enum class WindowCommand {
  kZoomIn,        // Ctrl+plus (Ctrl+=, the keypad's plus)
  kZoomOut,       // Ctrl+minus
  kZoomReset,     // Ctrl+0: the font that fits the window, as at start
  kFullScreen,    // F11 or Alt+Enter: full screen, or back
  kCopy,          // Ctrl+Shift+C or Ctrl+Insert: the selection to the clipboard
  kCopyAndClear,  // Ctrl+C while text is selected: the same, and the selection cleared
};
// Whether text is selected in the window as a key is pressed.
enum class TextSelected { kNo, kYes };
// The window's command for a key press; nullopt for every other key. Asked before
// KeyPressEvent, so that Ctrl+Shift+C copies and does not break. Ctrl+C copies only
// while text is selected, as in a desktop's terminal: a player who selected text means
// to copy it; with nothing selected it is the break key.
std::optional<WindowCommand> WindowCommandOf(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers,
                                             TextSelected selected = TextSelected::kNo);

// Whether text input that comes with a key pressed with `modifiers` is the player's
// typing: not with Ctrl alone (Ctrl+0 is the zoom, not "0"), nor Alt alone, nor Super.
// Ctrl with Alt is AltGr on some systems and types.
bool TypesText(Uint16 modifiers);

// The CP1251 keys of one piece of text input: characters CP1251 lacks, control
// characters and broken UTF-8 are left out.
std::string TextInputKeys(std::string_view utf8);

}  // namespace kvarbunya
