#include "hosts/window/error_box.h"

#include <SDL.h>
#include <unistd.h>

#include <string>

#include "hosts/posix/write_all.h"

namespace kvarbunya {

void ShowErrorBox(SDL_Window* parent, std::string_view message) {
  const std::string text(message);
  posix::WriteAll(STDERR_FILENO, text + "\n");
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text.c_str(), parent) != 0) {
    posix::WriteAll(STDERR_FILENO, std::string("The error box could not be shown: ") + SDL_GetError() + "\n");
  }
}

}  // namespace kvarbunya
