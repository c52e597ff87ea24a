/*
 * Turns one console key record into at most one host event: a break, a scroll, a key or, once the
 * game is over, a close. The tests run in a fixed order and the first that fits decides. Nothing
 * is kept between calls, so repeat counts and queueing are left to the caller.
 */
#include "hosts/win32/keys.h"

#include "hosts/win32/text.h"

namespace kvarbunya::win32 {

namespace {

bool CtrlHeld(const KeyRecord& record) {
  return (record.control_state & (kLeftCtrlPressed | kRightCtrlPressed)) != 0;
}

bool AltHeld(const KeyRecord& record) {
  return (record.control_state & (kLeftAltPressed | kRightAltPressed)) != 0;
}

std::optional<HostEvent> ScrollOf(std::uint16_t virtual_key) {
  switch (virtual_key) {
    case kVkUp: return HostEvent::Scroll(ScrollCommand::kLineUp);
    case kVkDown: return HostEvent::Scroll(ScrollCommand::kLineDown);
    case kVkPrior: return HostEvent::Scroll(ScrollCommand::kPageUp);
    case kVkNext: return HostEvent::Scroll(ScrollCommand::kPageDown);
    case kVkLeft: return HostEvent::Scroll(ScrollCommand::kColumnLeft);
    case kVkRight: return HostEvent::Scroll(ScrollCommand::kColumnRight);
    case kVkHome: return HostEvent::Scroll(ScrollCommand::kTop);
    case kVkEnd: return HostEvent::Scroll(ScrollCommand::kBottom);
    default: return std::nullopt;
  }
}

// Typed characters and the Ctrl+letter fallback both end here, so Ctrl+C is the break by either
// path; a character with no CP1251 form gives no event.
std::optional<HostEvent> CharacterKey(char16_t character) {
  if (character == CtrlKey('C')) return HostEvent::Break();
  if (const auto key = Utf16ToCp1251(character)) return HostEvent::Key(*key);
  return std::nullopt;
}

}  // namespace

std::optional<HostEvent> MapKey(const KeyRecord& record) {
  if (!record.key_down) {
    // Alt with digits on the keypad: the character comes with Alt's release.
    if (record.virtual_key == kVkMenu && record.character != 0) return CharacterKey(record.character);
    // Other releases give nothing, so a press and its release count once.
    return std::nullopt;
  }
  if (record.virtual_key == kVkCancel) return HostEvent::Break();
  // The scroll keys first: with Num Lock off the keypad's digits are these keys too,
  // and never type a character then.
  if (const auto scroll = ScrollOf(record.virtual_key)) return scroll;
  if (record.character != 0) return CharacterKey(record.character);
  // Reached only when the record carries no character: the key is known by its code alone.
  switch (record.virtual_key) {
    case kVkReturn: return HostEvent::Key(kKeyEnter);
    case kVkBack: return HostEvent::Key(kKeyBackspace);
    case kVkTab: return HostEvent::Key(kKeyTab);
    case kVkEscape: return HostEvent::Key(kKeyEscape);
    default: break;
  }
  // Letter key codes equal 'A' to 'Z', so Ctrl with code 'D' and no character gives CtrlKey('D').
  // Alt is ruled out because AltGr can report itself as Ctrl+Alt.
  if (CtrlHeld(record) && !AltHeld(record) && record.virtual_key >= 'A' && record.virtual_key <= 'Z') {
    return CharacterKey(CtrlKey(static_cast<char>(record.virtual_key)));
  }
  return std::nullopt;
}

std::optional<HostEvent> MapFinishedKey(const KeyRecord& record) {
  // Tested before MapKey, which has no case for F10.
  if (record.key_down && record.virtual_key == kVkF10) return HostEvent::Close();
  return MapKey(record);
}

}  // namespace kvarbunya::win32
