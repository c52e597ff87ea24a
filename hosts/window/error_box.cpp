/*
 * Takes either Enter, Space or Escape, whatever modifiers are held.
 */
#include "hosts/window/error_box.h"

namespace kvarbunya {

bool DismissesErrorBox(SDL_Keycode key) {
  return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE || key == SDLK_ESCAPE;
}

}  // namespace kvarbunya
