// The line along the window's bottom once the game is over (its words are
// console/close_keys.h's FinishedWindowLine): that the game is over, and which keys close the window. In
// the finished state the game reads no key; Escape, q (й), Ctrl+D, the break key and
// F10 close the window then (console/close_keys.h, and F10, which is no key of the
// game's, the window's own). Pure: no SDL call is made.
#pragma once

#include <SDL_keycode.h>

#include <string_view>

#include "hosts/window/layout.h"

namespace kvarbunya {

// Whether a key press closes the finished window by itself: F10 without Ctrl, Alt or
// Super. (The rest come as the console's events, which close_keys.h judges.)
bool ClosesFinishedWindowKey(SDL_Keycode key, Uint16 modifiers);

}  // namespace kvarbunya
