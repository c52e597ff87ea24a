#include "tests/fuzz/fuzz_host.h"

#include <algorithm>
#include <string>
#include <utility>

#include "console/console_window.h"
#include "console/cp1251.h"
#include "console/frame.h"
#include "console/runtime_error.h"
#include "console/story_text.h"

namespace kvarbunya::fuzz {

namespace {

constexpr std::size_t kLongestStoryLine = 103;
constexpr std::uint8_t kCommand = 0xFF;
constexpr std::uint8_t kTypeAhead = 0xFE;

}  // namespace

// A decoder status that is neither a character nor invalid means more bytes are needed. A sequence
// left incomplete at the end yields nothing, so the final comparison is what catches it.
void CheckCp1251RoundTrip(std::string_view cp1251) {
  std::string back;
  Utf8Decoder decoder;
  for (const char c : Cp1251ToUtf8(cp1251)) {
    char32_t cp = 0;
    const auto status = decoder.Feed(static_cast<unsigned char>(c), cp);
    KV_FUZZ_CHECK(status != Utf8Decoder::Status::kInvalid, cp1251);
    if (status != Utf8Decoder::Status::kChar) continue;
    const auto byte = UnicodeToCp1251(cp);
    KV_FUZZ_CHECK(byte.has_value(), cp1251);
    back += static_cast<char>(*byte);
  }
  KV_FUZZ_CHECK(back == cp1251, cp1251);
}

FuzzHost::FuzzHost(const std::uint8_t* data, std::size_t size, int wait_budget)
    : data_(data), size_(size), waits_left_(wait_budget) {}

void FuzzHost::CheckWindow() const {
  const ConsoleWindow* w = window();
  if (w == nullptr) return;
  KV_FUZZ_CHECK(w->CursorRow() >= 0 && w->CursorRow() < ConsoleWindow::kRows, "cursor row");
  KV_FUZZ_CHECK(w->CursorColumn() >= 0 && w->CursorColumn() < ConsoleWindow::kColumns, "cursor column");
  KV_FUZZ_CHECK(w->ViewRows() >= 1 && w->ViewRows() <= ConsoleWindow::kRows, "view rows");
  KV_FUZZ_CHECK(w->ViewColumns() >= 1 && w->ViewColumns() <= ConsoleWindow::kColumns, "view columns");
  KV_FUZZ_CHECK(w->ViewTop() >= 0 && w->ViewTop() + w->ViewRows() <= ConsoleWindow::kRows, "view top");
  KV_FUZZ_CHECK(w->ViewLeft() >= 0 && w->ViewLeft() + w->ViewColumns() <= ConsoleWindow::kColumns,
                "view left");
  KV_FUZZ_CHECK(w->QueuedKeys() <= ConsoleWindow::kTypeAheadLimit, "type-ahead");
}

// The flag is cleared before the throw, so one command fails one output; write_failed_ stays set
// for the caller to read afterwards.
void FuzzHost::FailIfAsked() {
  if (!fail_next_output_) return;
  fail_next_output_ = false;
  write_failed_ = true;
  throw RunTimeError{kErrorWriteFault, kUnitConsole, kOpWriteLine};
}

HostEvent FuzzHost::Deliver(HostEvent event) {
  const bool ends = event.type == HostEvent::Type::kBreak || event.type == HostEvent::Type::kClose;
  if (ends && !finished_ && !first_end_in_play_) first_end_in_play_ = event.type;
  return event;
}

void FuzzHost::LineWritten(const StoryLine& line) {
  const std::string_view text = line.cp1251;
  KV_FUZZ_CHECK(!finished_, text);  // nothing is printed once the game is over
  FailIfAsked();
  // A story line is at most 103 characters; a typed line, what the run-time takes.
  const std::size_t limit = in_typed_line_ ? ConsoleWindow::kTypedLineLimit : kLongestStoryLine;
  KV_FUZZ_CHECK(text.size() <= limit, text);
  if (!in_typed_line_) {
    for (const char c : text) KV_FUZZ_CHECK(static_cast<unsigned char>(c) >= 32, text);
  }
  CheckCp1251RoundTrip(text);
  in_typed_line_ = false;
  last_line_ = text;
  ++lines_;
  CheckWindow();
}

void FuzzHost::Present(const Frame& frame, const FrameChange& change) {
  CheckWindow();
  if (frame.state == FrameState::kFinished) finished_ = true;
  // The frame holds what it says: rows within a flowed width, a view on its text, the
  // cursor in it, a change for every row.
  const int rows = frame.TextRows();
  if (!frame.flowed) {
    KV_FUZZ_CHECK(rows == ConsoleWindow::kRows, "text rows");
  } else {
    // Flowed, a paragraph may take fewer rows than the buffer did (short rows joined
    // where the host is nearly as wide); every row starts past the one before, the first
    // where the buffer does.
    KV_FUZZ_CHECK(rows >= 1 && frame.text[0].line == window()->ScrolledRows() && frame.text[0].column == 0,
                  "text rows");
    for (int row = 1; row < rows; ++row) {
      const FrameRow& before = frame.text[std::size_t(row - 1)];
      const FrameRow& now = frame.text[std::size_t(row)];
      KV_FUZZ_CHECK(std::pair(before.line, before.column) < std::pair(now.line, now.column),
                    "text rows in order");
      KV_FUZZ_CHECK(now.line < window()->ScrolledRows() + ConsoleWindow::kRows, "text rows in the buffer");
    }
  }
  KV_FUZZ_CHECK(frame.top >= 0 && frame.top <= std::max(0, rows - frame.rows), "frame top");
  KV_FUZZ_CHECK(frame.cursor_row >= 0 && frame.cursor_row < rows, "frame cursor row");
  for (int row = 0; row < rows && frame.flowed; ++row) {
    KV_FUZZ_CHECK(int(frame.Text(row).size()) <= frame.columns, "flowed row");
  }
  KV_FUZZ_CHECK(change.text_rows.size() == std::size_t(rows), "changed rows");
  KV_FUZZ_CHECK(change.view_rows.size() == std::size_t(frame.rows), "changed view rows");
  for (const Choice& choice : frame.choices) {
    KV_FUZZ_CHECK(choice.first_row >= 0 && choice.rows >= 1 && choice.first_row + choice.rows <= rows,
                  "choice");
  }
}

// Skipped bytes and the failure command recurse for the next event; each call consumes at least
// one byte, so this ends. For example, FF 0B 31 arms the failure and returns the key 0x31.
std::optional<HostEvent> FuzzHost::NextEvent() {
  if (next_ >= size_) return std::nullopt;
  const std::uint8_t byte = data_[next_++];
  // No host delivers the one byte CP1251 leaves unassigned: there is no such key.
  if (!Cp1251ToUnicode(byte)) return NextEvent();
  // A 0xFF with nothing after it is the key 0xFF itself.
  if (byte != kCommand || next_ >= size_) return HostEvent::Key(byte);
  const std::uint8_t command = data_[next_++];
  if (command < 8) return HostEvent::Scroll(static_cast<ScrollCommand>(command));
  switch (command) {
    case 8: {
      // Missing sizes read as 0: FF 08 50 at the end of the input resizes to 80 rows and 0
      // columns.
      const int rows = next_ < size_ ? data_[next_++] : 0;
      const int columns = next_ < size_ ? data_[next_++] : 0;
      return HostEvent::Resize(rows, columns);
    }
    case 9: return HostEvent::Break();
    case 10: return HostEvent::Close();
    case 11: fail_next_output_ = true; return NextEvent();
    default:
      if (!Cp1251ToUnicode(command)) return NextEvent();
      return HostEvent::Key(command);
  }
}

std::optional<HostEvent> FuzzHost::PollEvent() {
  CheckWindow();
  // Without the prefix nothing is consumed, which leaves the byte for the next wait.
  if (next_ < size_ && data_[next_] == kTypeAhead) {
    ++next_;
    if (const auto event = NextEvent()) return Deliver(*event);
  }
  return std::nullopt;
}

HostEvent FuzzHost::WaitEvent(WaitKind kind) {
  CheckWindow();
  const ConsoleWindow* w = window();
  // The game is always waiting for something, or over.
  if (w != nullptr) {
    if (kind == WaitKind::kFinished) {
      KV_FUZZ_CHECK(w->Finished(), "a finished wait outside the finished state");
      finished_ = true;
    } else {
      KV_FUZZ_CHECK(w->Waiting() && !w->Finished(), "a wait without the caret");
    }
  }
  in_typed_line_ = kind == WaitKind::kTypedLine;
  FailIfAsked();  // what is pending goes out before the wait
  // A budget of 2 lets two waits read bytes; the third and later ones get a close.
  if (--waits_left_ < 0) return Deliver(HostEvent::Close());
  if (next_ < size_ && data_[next_] == kTypeAhead) ++next_;
  const HostEvent event = NextEvent().value_or(HostEvent::Close());
  // The event just read is dropped by the throw before Deliver sees it, so a break or close lost
  // this way is not recorded as the first end.
  FailIfAsked();  // asked for by the bytes just read: the wait's own flush fails
  return Deliver(event);
}

void FuzzHost::ReportError(const RunTimeError& error) {
  const std::string message = FormatRunTimeError(error);
  KV_FUZZ_CHECK(message.rfind("Runtime error ", 0) == 0, message);
  KV_FUZZ_CHECK(!report_, message);  // one report, and then the end
  report_ = std::string(message);
  CheckWindow();
}

}  // namespace kvarbunya::fuzz
