// The run-time error's box, drawn in the game's own window over the text as it was left
// (the painter draws it, the host waits on it): the caption «Ошибка», the message and
// one OK button. It is modal: the game goes no further until it is dismissed, with OK,
// Enter, Space or Escape, by closing the window, or by a close or break signal. The
// message goes to standard error as well, for whoever started the game from a shell.
// Pure: no SDL call is made.
#pragma once

#include <SDL_keycode.h>

namespace kvarbunya {

// Whether a key press dismisses the box, as it would a desktop's one-button box.
bool DismissesErrorBox(SDL_Keycode key);

}  // namespace kvarbunya
