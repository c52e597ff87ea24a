// The keys that close a finished window, as every console asks them.
#include "console/close_keys.h"

#include <gtest/gtest.h>

namespace kvarbunya {
namespace {

TEST(ClosesFinishedWindow, TheCloseKeysAndNoOther) {
  struct Case {
    HostEvent event;
    bool closes;
    const char* what;
  };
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

}  // namespace
}  // namespace kvarbunya
