/*
 * Tells which keys dismiss the error box and reads the code out of a report's text.
 */
#include "hosts/window/error_box.h"

namespace kvarbunya {

bool DismissesErrorBox(SDL_Keycode key) {
  return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE || key == SDLK_ESCAPE;
}

std::optional<int> ErrorCodeOf(std::string_view report) {
  constexpr std::string_view kStart = "Runtime error ";
  if (report.substr(0, kStart.size()) != kStart) return std::nullopt;
  int code = 0;
  std::size_t i = kStart.size();
  for (; i < report.size() && i < kStart.size() + 3 && report[i] >= '0' && report[i] <= '9'; ++i) {
    code = code * 10 + (report[i] - '0');
  }
  // One to three digits must be followed by a space or the end: "Runtime error 1066" stops at its
  // fourth digit and gives nullopt.
  if (i == kStart.size() || (i < report.size() && report[i] != ' ')) return std::nullopt;
  return code;
}

}  // namespace kvarbunya
