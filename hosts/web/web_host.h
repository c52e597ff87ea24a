// The browser console: the game compiled to WebAssembly inside one web page.
//
// The page (page.js) owns the text on screen, the hidden text field that takes the keys,
// the options and the keypad a finger or the mouse chooses with, the scroll bar, the live
// region a screen reader follows and the error box; this host paints the console's frames
// into it and takes its events from the page's queue.
//
// - At start the host tells the page the protocol: the event kinds, the key codes, the
//   scroll commands, the frame's states and the waits' hints, so that page.js writes none
//   of them itself.
// - The page measures its cells and tells the game its size in them (a resize event); the
//   console's presenter makes each frame at that size: the buffer's rows where the page is
//   as wide as the buffer, paragraphs flowed to its width where it is narrower.
// - Present() hands the page the frame once per wait (and on a resize or a scroll while
//   waiting, at the end, before the error box): the text's rows that changed (after a
//   move of the text, as a move of the page's rows and the new ones), the cursor, the
//   view's top row, the title when it changed, what the wait is for and what can be
//   chosen, and the lines printed since the last wait. The page draws on its next
//   animation frame.
// - The live region hears a sentence once, whole: the lines printed since the last wait
//   are joined where the sentence of one goes on in the next (flow.h), never across a
//   wait or with a typed line's echo.
// - WaitEvent() awaits a promise that the page resolves with its next event: while a key
//   is awaited the game is suspended (Asyncify) and the page runs no code but its caret's
//   blink, which stops, lit, after a while without a key.
// - Characters arrive as Unicode and become CP1251 here; one that CP1251 lacks is
//   dropped. The page sends Enter, Escape, Backspace, Tab and Ctrl+letters by their codes.
// - The finished state ends at once: a page has no window to close, so the program
//   returns its exit code, End() tells the page, and the page keeps the text, scrollable,
//   says that the game is over and offers a new one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/frame.h"
#include "console/host.h"
#include "console/story_text.h"

namespace kvarbunya {

// The kinds of the page's events. The page packs an event as kind + kPageKinds * value.
inline constexpr int kPageKinds = 16;
// A resize's value: rows * kPageSizeBase + columns; the page gives no more than fits.
inline constexpr int kPageSizeBase = 256;
enum class PageEvent : int {
  kCharacter = 1,  // value: a Unicode code point
  kKey = 2,        // value: a key code (Enter, Escape, Backspace, Tab, Ctrl+letter)
  kScroll = 3,     // value: a ScrollCommand, as its number
  kResize = 4,     // value: the rows and columns of the visible part, in cells
  kBreak = 5,
};

// What one number from the page's event queue says; pure, so that tests can check it.
std::optional<HostEvent> DecodePageEvent(int packed);

// The protocol as the page reads it at start: a JSON object of names and numbers.
std::string PageProtocol();

// A frame's options as the page reads them: a JSON array of [first row, rows, keys].
std::string PageChoices(const Frame& frame);

// The lines printed since the last wait, as a screen reader is to hear them: a line whose
// sentence goes on in the next is joined with it by a space, so that a sentence is heard
// once, whole; each paragraph ends with '\n'. UTF-8.
class Announcements {
 public:
  // How a line stands to the lines around it, as the console marked its row.
  enum class Place : std::uint8_t {
    kInPassage,     // printed in the passage of the line before it
    kOpensPassage,  // the first line after a wait: it goes on from nothing before it
    kEcho,          // a typed line's echo: nothing joins it, before or after
  };
  void Add(const StoryLine& line, Place place);
  // What was added since the last Take; nothing added later joins it.
  std::string Take();
  bool Empty() const { return text_.empty(); }

 private:
  std::string text_;
  std::string last_;   // CP1251: the last line added, which the next may go on from
  bool open_ = false;  // whether the next line may join the last one's paragraph
};

class WebHost : public ConsoleHost {
 public:
  WebHost();

  void LineWritten(const StoryLine& line) override;
  void Present(const Frame& frame, const FrameChange& change) override;
  std::optional<HostEvent> PollEvent() override;
  HostEvent WaitEvent(WaitKind kind) override;
  void ReportError(const RunTimeError& error) override;

  // Tells the page, after the last frame, that the program ended with `code`.
  void End(int code);

 private:
  Announcements said_;
  int page_rows_ = 0;  // the rows of text the page holds
};

}  // namespace kvarbunya
