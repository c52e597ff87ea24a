// The run-time error report as the desktop shows one: a message box with the error
// icon, one OK button and the caption "Error", modal over the window.
#pragma once

#include <string_view>

typedef struct SDL_Window SDL_Window;

namespace kvarbunya {

// Shows the box and returns once it is dismissed. The message goes to standard error
// as well, where a box cannot be shown and for whoever started the game from a shell.
// `parent` may be nullptr: the box then stands on its own.
void ShowErrorBox(SDL_Window* parent, std::string_view message);

}  // namespace kvarbunya
