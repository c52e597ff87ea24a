// The browser console: the game compiled to WebAssembly inside one web page.
//
// The page (page.js) owns the text on screen, the hidden text field that takes the keys,
// the scroll bars and the error box; this host hands it the window's rows, cursor, view and
// title, and takes its events from the page's queue.
//
// - Show() sends the rows that changed since the last call (as UTF-8), the cursor, the
//   view and the title; the page redraws once per change, on its next animation frame.
// - WaitEvent() awaits a promise that the page resolves with its next event: while a key
//   is awaited the game is suspended (Asyncify) and the page runs no code at all.
// - Characters arrive as Unicode and become CP1251 here; one that CP1251 lacks is
//   dropped. The page sends Enter, Escape, Backspace, Tab and Ctrl+letters by their codes.
// - The finished state ends at once: a page has no window to close, so the program
//   returns its exit code and the page keeps the text, scrollable, and says how the game
//   ended (EndPage).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/console_window.h"
#include "console/host.h"

namespace kvarbunya {

// What one number from the page's event queue says. The page packs an event as
// kind + 16 * value (see page.js); the meaning of a packed number is pure and kept here.
std::optional<HostEvent> DecodePageEvent(int packed);

class WebHost : public ConsoleHost {
 public:
  WebHost();

  void LineWritten(std::string_view) override {}
  void Show() override;
  std::optional<HostEvent> PollEvent() override;
  HostEvent WaitEvent(WaitKind kind) override;
  void ReportError(std::string_view message) override;

 private:
  std::array<std::string, ConsoleWindow::kRows> shown_rows_;  // CP1251, as last sent
  std::string shown_title_;
  bool sent_once_ = false;
};

// Tells the page that the program ended with `code`.
void EndPage(int code);

}  // namespace kvarbunya
