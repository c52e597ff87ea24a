#include "hosts/window/display_loss.h"

#include <SDL.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#ifdef KVARBUNYA_X11
#include <X11/Xlib.h>
#endif

namespace kvarbunya {

namespace {

volatile std::sig_atomic_t code_if_lost = kExitDisplayLost;

#ifdef KVARBUNYA_X11
int OnDisplayLost(Display*) {
  static const char kLine[] =
      "Кварбуня: окно игры потеряло связь с дисплеем (соединение с X-сервером оборвалось).\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
  _exit(code_if_lost);
}
#endif

}  // namespace

void WatchDisplay() {
#ifdef KVARBUNYA_X11
  // SDL loads the same libX11 the program links, so the handler is the one it uses.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(OnDisplayLost);
#endif
}

void SetExitCodeIfDisplayLost(int code) { code_if_lost = code; }

}  // namespace kvarbunya
