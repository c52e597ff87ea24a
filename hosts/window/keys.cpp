/*
 * Sorts a key press into a command of the window's own, an event for the console, or nothing, and
 * turns typed text into CP1251 bytes. WindowCommandOf is to be asked first, since Ctrl+C means
 * copy or break depending on the selection. Both key functions find the letter of a Ctrl
 * combination through ControlLetter, so they agree on it in any layout. No state is kept between
 * calls.
 */
#include "hosts/window/keys.h"

#include "console/cp1251.h"

namespace kvarbunya {

namespace {

// The letter of a key for Ctrl+letter, 'A' to 'Z'; 0 for none.
char ControlLetter(SDL_Keycode key, SDL_Scancode scancode) {
  // SDL's letter codes run in order from "a", so SDLK_c is 2 past SDLK_a and gives 'C'.
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<char>('A' + (key - SDLK_a));
  // The layout gives no Latin letter (a Cyrillic one, say): the key's place does.
  if (key >= 0x80 && scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    // In a Russian layout the C key means "с" (U+0441), which is above 0x80, and its scancode
    // still gives 'C'.
    return static_cast<char>('A' + (scancode - SDL_SCANCODE_A));
  }
  return 0;
}

std::optional<ScrollCommand> ScrollOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP: return ScrollCommand::kLineUp;
    case SDLK_DOWN: return ScrollCommand::kLineDown;
    case SDLK_LEFT: return ScrollCommand::kColumnLeft;
    case SDLK_RIGHT: return ScrollCommand::kColumnRight;
    case SDLK_PAGEUP: return ScrollCommand::kPageUp;
    case SDLK_PAGEDOWN: return ScrollCommand::kPageDown;
    case SDLK_HOME: return ScrollCommand::kTop;
    case SDLK_END: return ScrollCommand::kBottom;
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<HostEvent> KeyPressEvent(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers) {
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_ALT) != 0;
  if (key == SDLK_CANCEL || (ctrl && key == SDLK_PAUSE)) return HostEvent::Break();
  if (alt && key == SDLK_F4) return HostEvent::Close();
  // Comes after Alt+F4, which would otherwise be swallowed here, and before the scroll keys, so
  // that Alt with an arrow does nothing.
  if ((alt && !ctrl) || (modifiers & KMOD_GUI) != 0) return std::nullopt;
  if (const auto scroll = ScrollOf(key)) return HostEvent::Scroll(*scroll);
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return HostEvent::Key(kKeyEnter);
    case SDLK_ESCAPE: return HostEvent::Key(kKeyEscape);
    case SDLK_BACKSPACE: return HostEvent::Key(kKeyBackspace);
    case SDLK_TAB: return HostEvent::Key(kKeyTab);
    default: break;
  }
  // Ctrl with Alt is AltGr on some systems: it types a character, which comes as text.
  if (ctrl && !alt) {
    if (const char letter = ControlLetter(key, scancode)) {
      if (letter == 'C') return HostEvent::Break();
      return HostEvent::Key(CtrlKey(letter));
    }
  }
  return std::nullopt;
}

std::optional<WindowCommand> WindowCommandOf(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers,
                                             TextSelected selected) {
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_ALT) != 0;
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  if (key == SDLK_F11 && !ctrl && !alt) return WindowCommand::kFullScreen;
  if (alt && !ctrl && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) return WindowCommand::kFullScreen;
  if (!ctrl || alt) return std::nullopt;
  if (key == SDLK_INSERT) return WindowCommand::kCopy;
  if (ControlLetter(key, scancode) == 'C') {
    if (shift) return WindowCommand::kCopy;
    // With nothing selected neither switch below matches, the result is nullopt, and KeyPressEvent
    // then makes the same press a break.
    if (selected == TextSelected::kYes) return WindowCommand::kCopyAndClear;
  }
  // The keypad's keys by their meaning; the others by their place too, so that a layout
  // that moves "=" or "-" still zooms with the keys beside Backspace.
  switch (key) {
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: return WindowCommand::kZoomIn;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: return WindowCommand::kZoomOut;
    case SDLK_0:
    case SDLK_KP_0: return WindowCommand::kZoomReset;
    default: break;
  }
  // In a French layout the 0 key means "à" without Shift; its scancode still resets the zoom.
  switch (scancode) {
    case SDL_SCANCODE_EQUALS: return WindowCommand::kZoomIn;
    case SDL_SCANCODE_MINUS: return WindowCommand::kZoomOut;
    case SDL_SCANCODE_0: return WindowCommand::kZoomReset;
    default: return std::nullopt;
  }
}

bool TypesText(Uint16 modifiers) {
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_ALT) != 0;
  if ((modifiers & KMOD_GUI) != 0) return false;
  // Neither key held is plain typing and both held is AltGr; exactly one is a shortcut.
  return ctrl == alt;
}

std::string TextInputKeys(std::string_view utf8) {
  std::string keys;
  Utf8Decoder decoder;
  for (const char c : utf8) {
    char32_t cp = 0;
    // A character of several bytes comes out only at its last: "Й" is D0 99, and the second byte
    // yields U+0419, stored as the single byte C9.
    if (decoder.Feed(static_cast<unsigned char>(c), cp) != Utf8Decoder::Status::kChar) continue;
    // Enter, Tab and Backspace come as key presses; letting their codes through here could give
    // them twice.
    if (cp < 32 || cp == 127) continue;
    if (const auto byte = UnicodeToCp1251(cp)) keys += static_cast<char>(*byte);
  }
  return keys;
}

}  // namespace kvarbunya
