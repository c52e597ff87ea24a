#include "hosts/web/web_host.h"

#include <emscripten.h>

#include "console/cp1251.h"
#include "console/runtime_error.h"
#include "console/story_text.h"

namespace kvarbunya {

namespace {

constexpr int kNoEvent = -1;

// The page's side, in page.js: kvPage is its one global.
EM_JS(void, kv_page_start, (const char* protocol), { kvPage.start(JSON.parse(UTF8ToString(protocol))); });
EM_JS(void, kv_page_shift, (int rows), { kvPage.shiftRows(rows); });
EM_JS(void, kv_page_row, (int row, const char* text), { kvPage.setRow(row, UTF8ToString(text)); });
EM_JS(void, kv_page_lines, (const char* text), { kvPage.addLines(UTF8ToString(text)); });
EM_JS(void, kv_page_title, (const char* text), { kvPage.setTitle(UTF8ToString(text)); });
EM_JS(void, kv_page_state,
      (int cursor_row, int cursor_column, int view_top, int view_left, int waiting, int finished),
      { kvPage.setState(cursor_row, cursor_column, view_top, view_left, waiting != 0, finished != 0); });
EM_JS(int, kv_page_poll, (), { return kvPage.poll(); });
EM_ASYNC_JS(int, kv_page_wait, (), { return await kvPage.wait(); });
EM_ASYNC_JS(void, kv_page_error, (const char* message), { await kvPage.showError(UTF8ToString(message)); });
EM_JS(void, kv_page_end, (int code), { kvPage.end(code); });

void AddNumber(std::string& json, const char* name, int value) {
  json += json.empty() ? "{" : ",";
  json += '"';
  json += name;
  json += "\":";
  json += std::to_string(value);
}

constexpr int kLastScrollCommand = static_cast<int>(ScrollCommand::kBottom);
static_assert(static_cast<int>(PageEvent::kBreak) < kPageKinds, "every kind fits below the packing base");
static_assert(ConsoleWindow::kRows < kPageSizeBase && ConsoleWindow::kColumns < kPageSizeBase,
              "a size fits its packing");

}  // namespace

std::optional<HostEvent> DecodePageEvent(int packed) {
  if (packed < 0) return std::nullopt;
  const int value = packed / kPageKinds;
  switch (static_cast<PageEvent>(packed % kPageKinds)) {
    case PageEvent::kCharacter:
      if (const auto key = UnicodeToCp1251(static_cast<char32_t>(value)); key && *key >= 32) {
        return HostEvent::Key(*key);
      }
      return std::nullopt;  // a character CP1251 lacks, or a control character as text
    case PageEvent::kKey:
      if (value > 0 && value < 32) return HostEvent::Key(static_cast<unsigned char>(value));
      return std::nullopt;
    case PageEvent::kScroll:
      if (value >= 0 && value <= kLastScrollCommand)
        return HostEvent::Scroll(static_cast<ScrollCommand>(value));
      return std::nullopt;
    case PageEvent::kResize:
      if (value / kPageSizeBase > 0 && value % kPageSizeBase > 0) {
        return HostEvent::Resize(value / kPageSizeBase, value % kPageSizeBase);
      }
      return std::nullopt;
    case PageEvent::kBreak: return HostEvent::Break();
  }
  return std::nullopt;
}

std::string PageProtocol() {
  std::string json;
  AddNumber(json, "rows", ConsoleWindow::kRows);
  AddNumber(json, "columns", ConsoleWindow::kColumns);
  AddNumber(json, "kinds", kPageKinds);
  AddNumber(json, "sizeBase", kPageSizeBase);
  AddNumber(json, "character", static_cast<int>(PageEvent::kCharacter));
  AddNumber(json, "key", static_cast<int>(PageEvent::kKey));
  AddNumber(json, "scroll", static_cast<int>(PageEvent::kScroll));
  AddNumber(json, "resize", static_cast<int>(PageEvent::kResize));
  AddNumber(json, "break", static_cast<int>(PageEvent::kBreak));
  AddNumber(json, "enter", kKeyEnter);
  AddNumber(json, "escape", kKeyEscape);
  AddNumber(json, "backspace", kKeyBackspace);
  AddNumber(json, "tab", kKeyTab);
  AddNumber(json, "ctrlA", CtrlKey('A'));
  AddNumber(json, "lineUp", static_cast<int>(ScrollCommand::kLineUp));
  AddNumber(json, "lineDown", static_cast<int>(ScrollCommand::kLineDown));
  AddNumber(json, "pageUp", static_cast<int>(ScrollCommand::kPageUp));
  AddNumber(json, "pageDown", static_cast<int>(ScrollCommand::kPageDown));
  AddNumber(json, "columnLeft", static_cast<int>(ScrollCommand::kColumnLeft));
  AddNumber(json, "columnRight", static_cast<int>(ScrollCommand::kColumnRight));
  AddNumber(json, "top", static_cast<int>(ScrollCommand::kTop));
  AddNumber(json, "bottom", static_cast<int>(ScrollCommand::kBottom));
  return json + "}";
}

int ScrolledRows(const std::array<std::string, ConsoleWindow::kRows>& shown,
                 const std::array<std::string, ConsoleWindow::kRows>& now) {
  constexpr int kRows = ConsoleWindow::kRows;
  // The rows that would have to be sent again after moving the page's rows up by `move`:
  // row i then holds what row i + move held, and the rows moved round to the bottom keep
  // what the top ones held.
  const auto resent = [&](int move) {
    int count = 0;
    for (int row = 0; row < kRows; ++row) {
      if (now[std::size_t(row)] != shown[std::size_t((row + move) % kRows)]) ++count;
    }
    return count;
  };
  int best = 0;
  int fewest = resent(0);
  for (int move = 1; move < kRows && fewest > 0; ++move) {
    if (const int count = resent(move); count < fewest) {
      best = move;
      fewest = count;
    }
  }
  return best;
}

WebHost::WebHost() { kv_page_start(PageProtocol().c_str()); }

void WebHost::LineWritten(const StoryLine& line) {
  const std::string_view text = line.cp1251;
  lines_ += Cp1251ToUtf8(text);
  lines_ += '\n';
}

void WebHost::WindowChanged() { changed_ = true; }

void WebHost::Flush() {
  const ConsoleWindow* const console = window();
  if (console == nullptr || !changed_) return;
  changed_ = false;
  std::array<std::string, ConsoleWindow::kRows> rows;
  for (int row = 0; row < ConsoleWindow::kRows; ++row) rows[std::size_t(row)] = console->RowText(row);
  if (sent_once_) {
    if (const int move = ScrolledRows(shown_rows_, rows); move > 0) {
      kv_page_shift(move);
      std::array<std::string, ConsoleWindow::kRows> moved;
      for (int row = 0; row < ConsoleWindow::kRows; ++row) {
        moved[std::size_t(row)] = std::move(shown_rows_[std::size_t((row + move) % ConsoleWindow::kRows)]);
      }
      shown_rows_ = std::move(moved);
    }
  }
  for (int row = 0; row < ConsoleWindow::kRows; ++row) {
    std::string& shown = shown_rows_[std::size_t(row)];
    std::string& text = rows[std::size_t(row)];
    if (sent_once_ && text == shown) continue;
    kv_page_row(row, Cp1251ToUtf8(text).c_str());
    shown = std::move(text);
  }
  if (!sent_once_ || console->Title() != shown_title_) {
    shown_title_ = console->Title();
    kv_page_title(Cp1251ToUtf8(shown_title_).c_str());
  }
  sent_once_ = true;
  if (!lines_.empty()) {
    kv_page_lines(lines_.c_str());
    lines_.clear();
  }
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
  Flush();
  // The page stays as it is once the game is over; nobody closes it to end the program.
  if (kind == WaitKind::kFinished) return HostEvent::Close();
  for (;;) {
    if (const auto event = DecodePageEvent(kv_page_wait())) return *event;
  }
}

void WebHost::ReportError(const RunTimeError& error) {
  const std::string message = FormatRunTimeError(error);
  Flush();
  kv_page_error(std::string(message).c_str());
}

void WebHost::End(int code) {
  Flush();
  kv_page_end(code);
}

}  // namespace kvarbunya
