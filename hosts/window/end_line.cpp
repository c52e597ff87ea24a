/*
 * Judges F10 by its modifiers too; Shift and lock keys change nothing.
 */
#include "hosts/window/end_line.h"

namespace kvarbunya {

bool ClosesFinishedWindowKey(SDL_Keycode key, Uint16 modifiers) {
  return key == SDLK_F10 && (modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
}

}  // namespace kvarbunya
