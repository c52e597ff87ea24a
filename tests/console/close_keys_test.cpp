// The keys that close a finished window, as every console asks them.
#include "console/close_keys.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kvarbunya {
namespace {

TEST(ClosesFinishedWindow, TheCloseKeysAndNoOther) {
  struct Case {
    HostEvent event;
    bool closes;
    const char* what;
  };
  // 0xE9 and 0xC9 are the CP1251 letters on the Q key of the Russian layout, so that key closes
  // the window in either layout. Ctrl+C appears twice: as a break event it closes, as a plain
  // character it does not.
  const Case cases[] = {
      {HostEvent::Key(kKeyEscape), true, "Escape"},
      {HostEvent::Key('q'), true, "q"},
      {HostEvent::Key('Q'), true, "Q"},
      {HostEvent::Key(0xE9), true, "й"},
      {HostEvent::Key(0xC9), true, "Й"},
      {HostEvent::Key(CtrlKey('D')), true, "Ctrl+D"},
      {HostEvent::Break(), true, "Ctrl+C or Ctrl+Break"},
      {HostEvent::Close(), true, "the window's own close"},
      {HostEvent::Key(kKeyEnter), false, "Enter"},
      {HostEvent::Key(' '), false, "Space"},
      {HostEvent::Key('1'), false, "a digit"},
      {HostEvent::Key(0xF6), false, "ц"},
      {HostEvent::Key(CtrlKey('C')), false, "Ctrl+C as a character: no break"},
      {HostEvent::Key(CtrlKey('Z')), false, "Ctrl+Z"},
      {HostEvent::Scroll(ScrollCommand::kPageUp), false, "a scroll"},
      {HostEvent::Resize(24, 80), false, "a resize"},
  };
  for (const Case& c : cases) EXPECT_EQ(ClosesFinishedWindow(c.event), c.closes) << c.what;
}

// A finished window's line says as much as fits: that the game is over first, then how to close.
TEST(FinishedWindowLine, SaysAsMuchAsFits) {
  struct Case {
    int columns;
    std::string_view words;
  };
  // Widths stand at the edges where the wording changes: the longest text has 58 characters, so 58
  // columns show it and 57 fall back to the next, which needs 41. Widths count characters, not
  // bytes: the 13 characters that fit in 13 columns take 25 bytes in UTF-8. Below 13 the answer
  // stays Esc, even for 0 columns, so the result is never empty.
  const Case cases[] = {
      {117, "Игра окончена. Чтобы закрыть окно, нажмите Esc, q или F10."},
      {58, "Игра окончена. Чтобы закрыть окно, нажмите Esc, q или F10."},
      {57, "Игра окончена. Esc, q, F10 — закрыть окно"},
      {41, "Игра окончена. Esc, q, F10 — закрыть окно"},
      {40, "Игра окончена. Esc — закрыть"},
      {27, "Игра окончена"},
      {13, "Игра окончена"},
      {12, "Esc"},
      {0, "Esc"},
  };
  for (const Case& c : cases) {
    // Adds the width to a failure's message, since several rows expect the same words.
    SCOPED_TRACE(c.columns);
    EXPECT_EQ(FinishedWindowLine(c.columns), c.words);
  }
}

}  // namespace
}  // namespace kvarbunya
