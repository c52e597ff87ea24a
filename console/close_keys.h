// Which keys close the window once the game is over. In the finished state the game
// reads no key; a player who presses one of these means to close the window, which the
// game allows at all times. Every console that has a finished state asks this one rule.
#pragma once

#include <string_view>

#include "console/host.h"

namespace kvarbunya {

// Escape, q and Q (й and Й where the Russian layout is on), Ctrl+D, and the break key
// (Ctrl+C, Ctrl+Break), which breaks nothing any more. F10 closes a finished window too:
// it is no key of the game's, so a host that has it turns it into a close itself.
constexpr bool ClosesFinishedWindow(const HostEvent& event) {
  if (event.type == HostEvent::Type::kBreak || event.type == HostEvent::Type::kClose) return true;
  if (event.type != HostEvent::Type::kKey) return false;
  switch (event.key) {
    case kKeyEscape:
    case 'q':
    case 'Q':
    case 0xE9:  // й
    case 0xC9:  // Й
    case CtrlKey('D'): return true;
    default: return false;
  }
}

// What a finished window says along its bottom, UTF-8: that the game is over and which
// keys close it, in the longest wording that fits in `columns` cells (the shortest where
// none does). For the windows, whose F10 closes too; the terminal's frame says its own.
std::string_view FinishedWindowLine(int columns);

}  // namespace kvarbunya
