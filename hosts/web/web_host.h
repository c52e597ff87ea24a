// The browser console: the game compiled to WebAssembly inside one web page.
//
// The page (page.js) owns the text on screen, the hidden text field that takes the keys,
// the scroll bar, the live region a screen reader follows and the error box; this host
// hands it the window's rows, cursor, view and title, and takes its events from the
// page's queue.
//
// - At start the host tells the page the protocol: the buffer's size, the event kinds,
//   the key codes and the scroll commands, so that page.js writes none of them itself.
// - WindowChanged() only notes that the window changed. What changed goes to the page once, when
//   the game next waits (or shows its error box, or ends): the rows that differ (after a
//   scroll of the buffer, as a move of the page's rows and the new ones), the cursor, the
//   view, the title and the lines printed since. The page draws on its next animation frame.
// - WaitEvent() awaits a promise that the page resolves with its next event: while a key
//   is awaited the game is suspended (Asyncify) and the page runs no code but its caret's
//   blink, which stops, lit, after a while without a key.
// - Characters arrive as Unicode and become CP1251 here; one that CP1251 lacks is
//   dropped. The page sends Enter, Escape, Backspace, Tab and Ctrl+letters by their codes.
// - The finished state ends at once: a page has no window to close, so the program
//   returns its exit code, End() tells the page, and the page keeps the text, scrollable,
//   says that the game is over and offers a new one.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/console_window.h"
#include "console/host.h"
#include "console/story_text.h"

namespace kvarbunya {

// The kinds of the page's events. The page packs an event as kind + kPageKinds * value.
inline constexpr int kPageKinds = 16;
// A resize's value: rows * kPageSizeBase + columns.
inline constexpr int kPageSizeBase = 256;
enum class PageEvent : int {
  kCharacter = 1,  // value: a Unicode code point
  kKey = 2,        // value: a key code (Enter, Escape, Backspace, Tab, Ctrl+letter)
  kScroll = 3,     // value: a ScrollCommand, as its number
  kResize = 4,     // value: the rows and columns of the visible part
  kBreak = 5,
};

// What one number from the page's event queue says; pure, so that tests can check it.
std::optional<HostEvent> DecodePageEvent(int packed);

// The protocol as the page reads it at start: a JSON object of names and numbers.
std::string PageProtocol();

// How far the buffer scrolled between what the page shows (`shown`) and what it is to
// show (`now`): the rows to move up that leave the fewest rows to send again; 0 when no
// move helps.
int ScrolledRows(const std::array<std::string, ConsoleWindow::kRows>& shown,
                 const std::array<std::string, ConsoleWindow::kRows>& now);

class WebHost : public ConsoleHost {
 public:
  WebHost();

  void LineWritten(const StoryLine& line) override;
  void WindowChanged() override;
  std::optional<HostEvent> PollEvent() override;
  HostEvent WaitEvent(WaitKind kind) override;
  void ReportError(const RunTimeError& error) override;

  // Tells the page, after the last picture, that the program ended with `code`.
  void End(int code);

 private:
  // Sends what changed since the last time to the page.
  void Flush();

  std::array<std::string, ConsoleWindow::kRows> shown_rows_;  // CP1251, as last sent
  std::string shown_title_;
  std::string lines_;  // UTF-8 lines printed since the last flush, each ended by '\n'
  bool changed_ = true;
  bool sent_once_ = false;
};

}  // namespace kvarbunya
