/*
 * Sorts key presses by virtual key and modifiers and keeps no state between calls. WindowCommandOf
 * is asked first and takes what the window does itself; what it leaves goes to KeyPressEvent,
 * which yields a break, a scroll or a key for the game. Characters take a separate path through
 * TypedKey, so a press that types must give nothing in KeyPressEvent, or it would count twice.
 */
#include "hosts/win32_window/keys.h"

#include "console/cp1251.h"

namespace kvarbunya::win32_window {

namespace {

std::optional<ScrollCommand> ScrollOf(std::uint16_t virtual_key) {
  switch (virtual_key) {
    case kVkUp: return ScrollCommand::kLineUp;
    case kVkDown: return ScrollCommand::kLineDown;
    case kVkLeft: return ScrollCommand::kColumnLeft;
    case kVkRight: return ScrollCommand::kColumnRight;
    case kVkPrior: return ScrollCommand::kPageUp;
    case kVkNext: return ScrollCommand::kPageDown;
    case kVkHome: return ScrollCommand::kTop;
    case kVkEnd: return ScrollCommand::kBottom;
    default: return std::nullopt;
  }
}

bool IsLetter(std::uint16_t virtual_key) { return virtual_key >= 'A' && virtual_key <= 'Z'; }

}  // namespace

std::optional<WindowCommand> WindowCommandOf(const KeyPress& key, bool selected) {
  if (key.windows) return std::nullopt;
  if (key.virtual_key == kVkF11 && !key.ctrl && !key.alt) return WindowCommand::kFullScreen;
  if (key.alt && !key.ctrl && key.virtual_key == kVkReturn) return WindowCommand::kFullScreen;
  if (selected && key.virtual_key == kVkEscape && !key.ctrl && !key.alt)
    return WindowCommand::kClearSelection;
  // From here on Ctrl is held without Alt, so AltGr with 0 or C stays free to type its character.
  if (!key.ctrl || key.alt) return std::nullopt;
  if (key.virtual_key == kVkInsert) return WindowCommand::kCopy;
  if (key.virtual_key == 'C') {
    // Returned without a selection too, so that Ctrl+Shift+C never falls through to the break in
    // KeyPressEvent.
    if (key.shift) return WindowCommand::kCopy;
    if (selected) return WindowCommand::kCopyAndClear;
    return std::nullopt;
  }
  switch (key.virtual_key) {
    case kVkOemPlus:
    case kVkAdd: return WindowCommand::kZoomIn;
    case kVkOemMinus:
    case kVkSubtract: return WindowCommand::kZoomOut;
    case '0':
    case kVkNumpad0: return WindowCommand::kZoomReset;
    default: return std::nullopt;
  }
}

std::optional<HostEvent> KeyPressEvent(const KeyPress& key) {
  // Must stand before the test of Alt and the Windows key: kVkCancel breaks whatever modifiers are
  // held.
  if (key.virtual_key == kVkCancel || (key.ctrl && key.virtual_key == kVkPause)) return HostEvent::Break();
  if ((key.alt && !key.ctrl) || key.windows) return std::nullopt;
  if (const auto scroll = ScrollOf(key.virtual_key)) return HostEvent::Scroll(*scroll);
  switch (key.virtual_key) {
    case kVkReturn: return HostEvent::Key(kKeyEnter);
    case kVkEscape: return HostEvent::Key(kKeyEscape);
    case kVkBack: return HostEvent::Key(kKeyBackspace);
    case kVkTab: return HostEvent::Key(kKeyTab);
    default: break;
  }
  // Ctrl with Alt is AltGr: it types a character, which comes as WM_CHAR.
  if (key.ctrl && !key.alt && IsLetter(key.virtual_key)) {
    if (key.virtual_key == 'C') return HostEvent::Break();
    return HostEvent::Key(CtrlKey(static_cast<char>(key.virtual_key)));
  }
  return std::nullopt;
}

bool ClosesFinishedWindowKey(const KeyPress& key) {
  return key.virtual_key == kVkF10 && !key.ctrl && !key.alt && !key.windows;
}

std::optional<unsigned char> TypedKey(char16_t character, bool ctrl, bool alt) {
  // Equal flags pass: neither key held is plain typing, both held is AltGr. One alone is a chord.
  if (ctrl != alt) return std::nullopt;
  // Enter gives a key press and also character 13; dropping the codes below 32 keeps it from
  // arriving twice.
  if (character < 32 || character == 127) return std::nullopt;
  if (character >= 0xD800 && character <= 0xDFFF) return std::nullopt;
  return UnicodeToCp1251(character);
}

}  // namespace kvarbunya::win32_window
