#include "hosts/web/web_host.h"

#include <emscripten.h>

#include "console/cp1251.h"

namespace kvarbunya {

namespace {

// The kinds of the page's events; the same numbers stand in page.js.
enum PageEventKind : int {
  kPageCharacter = 1,  // value: a Unicode code point
  kPageKey = 2,        // value: a key code (Enter, Escape, Backspace, Tab, Ctrl+letter)
  kPageScroll = 3,     // value: a scroll command, in ScrollCommand's order
  kPageResize = 4,     // value: rows * 256 + columns of the visible part
  kPageBreak = 5,
};
constexpr int kNoEvent = -1;

// The page's side, in page.js: kvPage is its one global.
EM_JS(void, kv_page_row, (int row, const char* text), { kvPage.setRow(row, UTF8ToString(text)); });
EM_JS(void, kv_page_title, (const char* text), { kvPage.setTitle(UTF8ToString(text)); });
EM_JS(void, kv_page_state,
      (int cursor_row, int cursor_column, int view_top, int view_left, int waiting, int finished), {
        kvPage.setState(cursor_row, cursor_column, view_top, view_left, waiting != 0, finished != 0);
      });
EM_JS(int, kv_page_poll, (), { return kvPage.poll(); });
EM_ASYNC_JS(int, kv_page_wait, (), { return await kvPage.wait(); });
EM_ASYNC_JS(void, kv_page_error, (const char* message), { await kvPage.showError(UTF8ToString(message)); });
EM_JS(void, kv_page_end, (int code), { kvPage.end(code); });

constexpr std::array<ScrollCommand, 8> kScrollCommands = {
    ScrollCommand::kLineUp,     ScrollCommand::kLineDown,    ScrollCommand::kPageUp, ScrollCommand::kPageDown,
    ScrollCommand::kColumnLeft, ScrollCommand::kColumnRight, ScrollCommand::kTop,    ScrollCommand::kBottom,
};

}  // namespace

std::optional<HostEvent> DecodePageEvent(int packed) {
  if (packed < 0) return std::nullopt;
  const int value = packed / 16;
  switch (packed % 16) {
    case kPageCharacter:
      if (const auto key = UnicodeToCp1251(static_cast<char32_t>(value)); key && *key >= 32) {
        return HostEvent::Key(*key);
      }
      return std::nullopt;  // a character CP1251 lacks, or a control character as text
    case kPageKey:
      if (value > 0 && value < 32) return HostEvent::Key(static_cast<unsigned char>(value));
      return std::nullopt;
    case kPageScroll:
      if (value >= 0 && value < int(kScrollCommands.size())) return HostEvent::Scroll(kScrollCommands[std::size_t(value)]);
      return std::nullopt;
    case kPageResize:
      if (value / 256 > 0 && value % 256 > 0) return HostEvent::Resize(value / 256, value % 256);
      return std::nullopt;
    case kPageBreak:
      return HostEvent::Break();
    default:
      return std::nullopt;
  }
}

WebHost::WebHost() = default;

void WebHost::Show() {
  const ConsoleWindow* const console = window();
  if (console == nullptr) return;
  for (int row = 0; row < ConsoleWindow::kRows; ++row) {
    std::string text = console->RowText(row);
    std::string& shown = shown_rows_[std::size_t(row)];
    if (sent_once_ && text == shown) continue;
    kv_page_row(row, Cp1251ToUtf8(text).c_str());
    shown = std::move(text);
  }
  if (!sent_once_ || console->Title() != shown_title_) {
    shown_title_ = console->Title();
    kv_page_title(Cp1251ToUtf8(shown_title_).c_str());
  }
  sent_once_ = true;
  kv_page_state(console->CursorRow(), console->CursorColumn(), console->ViewTop(), console->ViewLeft(),
                console->Waiting() ? 1 : 0, console->Finished() ? 1 : 0);
}

std::optional<HostEvent> WebHost::PollEvent() {
  for (int packed = kv_page_poll(); packed != kNoEvent; packed = kv_page_poll()) {
    if (const auto event = DecodePageEvent(packed)) return event;
  }
  return std::nullopt;
}

HostEvent WebHost::WaitEvent(WaitKind kind) {
  // The page stays as it is once the game is over; nobody closes it to end the program.
  if (kind == WaitKind::kFinished) return HostEvent::Close();
  for (;;) {
    if (const auto event = DecodePageEvent(kv_page_wait())) return *event;
  }
}

void WebHost::ReportError(std::string_view message) { kv_page_error(std::string(message).c_str()); }

void EndPage(int code) { kv_page_end(code); }

}  // namespace kvarbunya
