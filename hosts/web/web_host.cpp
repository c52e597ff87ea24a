/*
 * Links the console to a web page through Emscripten: text, title and state go out as calls on
 * kvPage, and the page's events come back as packed integers. The constructor sends the numbers
 * both sides share, before any other call. LineWritten gathers finished lines in said_, and
 * Present sends the rows that changed, then the gathered lines, then the cursor and state.
 * PollEvent and WaitEvent both read through DecodePageEvent and pass over numbers that decode to
 * nothing.
 */
#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <utility>

#include "console/console_window.h"
#include "console/cp1251.h"
#include "console/flow.h"
#include "console/runtime_error.h"

namespace kvarbunya {

namespace {

// Packed events are never negative, so this cannot be mistaken for one.
constexpr int kNoEvent = -1;

// The page's side, in page.js: kvPage is its one global.
EM_JS(void, kv_page_start, (const char* protocol), { kvPage.start(JSON.parse(UTF8ToString(protocol))); });
EM_JS(void, kv_page_text, (int rows, int shift), { kvPage.setText(rows, shift); });
EM_JS(void, kv_page_row, (int row, const char* text), { kvPage.setRow(row, UTF8ToString(text)); });
EM_JS(void, kv_page_lines, (const char* text), { kvPage.addLines(UTF8ToString(text)); });
EM_JS(void, kv_page_title, (const char* text), { kvPage.setTitle(UTF8ToString(text)); });
EM_JS(void, kv_page_state,
      (int cursor_row, int cursor_column, int top, int state, int hint, const char* choices),
      { kvPage.setState(cursor_row, cursor_column, top, state, hint, UTF8ToString(choices)); });
EM_JS(int, kv_page_poll, (), { return kvPage.poll(); });
// The C++ stack is suspended until the page's promise settles, so the browser's event loop keeps
// running during the wait.
EM_ASYNC_JS(int, kv_page_wait, (), { return await kvPage.wait(); });
EM_ASYNC_JS(void, kv_page_error, (const char* message), { await kvPage.showError(UTF8ToString(message)); });
EM_JS(void, kv_page_end, (int code), { kvPage.end(code); });

// An empty `json` gets the opening brace, later calls a comma; the caller adds the closing brace.
// `name` goes in unescaped, so it must hold no quote or backslash.
void AddNumber(std::string& json, const char* name, int value) {
  json += json.empty() ? "{" : ",";
  json += '"';
  json += name;
  json += "\":";
  json += std::to_string(value);
}

// `text` as a JSON string; what a choice's keys hold (digits, Enter) and anything else.
void AddString(std::string& json, std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  json += '"';
  for (const char c : text) {
    // As a signed char, a byte from 0x80 up would be negative and taken for a control character.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20) {
      json += "\\u00";
      json += kHex[u >> 4];
      json += kHex[u & 15];
    } else {
      if (c == '"' || c == '\\') json += '\\';
      json += c;
    }
  }
  json += '"';
}

std::string_view TrimmedEnd(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

// The upper bound DecodePageEvent accepts: a command placed after kBottom in the enum is dropped
// until this names it.
constexpr int kLastScrollCommand = static_cast<int>(ScrollCommand::kBottom);
static_assert(static_cast<int>(PageEvent::kBreak) < kPageKinds, "every kind fits below the packing base");

}  // namespace

// `packed` is value * kPageKinds + kind, so the remainder gives the kind and the quotient the
// value. Negative numbers go first, as their remainder would name no kind.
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
      // Control codes 1 to 31 come only this way; kCharacter takes 32 and up.
      if (value > 0 && value < 32) return HostEvent::Key(static_cast<unsigned char>(value));
      return std::nullopt;
    case PageEvent::kScroll:
      if (value >= 0 && value <= kLastScrollCommand)
        return HostEvent::Scroll(static_cast<ScrollCommand>(value));
      return std::nullopt;
    case PageEvent::kResize:
      // The value is itself packed, rows * kPageSizeBase + columns, so columns must stay below the
      // base. A size with no rows or no columns is dropped.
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
  AddNumber(json, "playing", static_cast<int>(FrameState::kPlaying));
  AddNumber(json, "waiting", static_cast<int>(FrameState::kWaiting));
  AddNumber(json, "finished", static_cast<int>(FrameState::kFinished));
  AddNumber(json, "error", static_cast<int>(FrameState::kError));
  AddNumber(json, "pause", static_cast<int>(WaitHint::kPause));
  AddNumber(json, "menu", static_cast<int>(WaitHint::kMenu));
  AddNumber(json, "restart", static_cast<int>(WaitHint::kRestart));
  AddNumber(json, "number", static_cast<int>(WaitHint::kNumber));
  return json + "}";
}

// A choice on rows 5 and 6 picked with "1" gives [[5,2,"1"]]. Without choices the result is an
// empty string, not an empty array.
std::string PageChoices(const Frame& frame) {
  if (frame.choices.empty()) return {};
  std::string json = "[";
  for (const Choice& choice : frame.choices) {
    if (json.size() > 1) json += ',';
    json += '[' + std::to_string(choice.first_row) + ',' + std::to_string(choice.rows) + ',';
    AddString(json, choice.keys);
    json += ']';
  }
  return json + "]";
}

void Announcements::Add(const StoryLine& line, Place place) {
  const std::string_view text = TrimmedEnd(line.cp1251);
  // open_ is set only after a line was added since the last Take, so text_ is not empty here and
  // its last character is the newline to replace.
  if (open_ && place == Place::kInPassage && ContinuesInNextRow(last_, text)) {
    text_.back() = ' ';  // the paragraph goes on
  }
  if (line.utf8.empty()) {
    text_ += Cp1251ToUtf8(text);
  } else {
    text_ += TrimmedEnd(line.utf8);
  }
  text_ += '\n';
  // The CP1251 text is kept even when the UTF-8 one was announced, since the next line is compared
  // in CP1251.
  last_.assign(text);
  open_ = place != Place::kEcho;
}

std::string Announcements::Take() {
  // Without this the next Add could call back() on an empty text_. A paragraph split by a Take
  // therefore goes on as a new line.
  open_ = false;
  last_.clear();
  return std::exchange(text_, {});
}

WebHost::WebHost() { kv_page_start(PageProtocol().c_str()); }

void WebHost::LineWritten(const StoryLine& line) {
  // Where the line began, and how the console marked that row: the line has just ended,
  // and the cursor stands at the start of the row after it.
  auto place = Announcements::Place::kInPassage;
  if (const ConsoleWindow* const console = window()) {
    // A line shorter than kColumns took one row; one of exactly kColumns counts as two.
    const int rows = int(line.cp1251.size()) / ConsoleWindow::kColumns + 1;
    const int row = std::max(0, console->CursorRow() - rows);
    if (console->Echoed(row)) {
      place = Announcements::Place::kEcho;
    } else if (console->OpensPassage(row)) {
      place = Announcements::Place::kOpensPassage;
    }
  }
  said_.Add(line, place);
}

void WebHost::Present(const Frame& frame, const FrameChange& change) {
  const int rows = frame.TextRows();
  // The row now at `row` stood at row + shift: with a shift of 3, row 0 shows what row 3 did.
  const int shift = change.afresh ? 0 : change.text_shift;
  kv_page_text(rows, shift);
  for (int row = 0; row < rows; ++row) {
    if (!change.afresh && !change.text_rows[std::size_t(row)]) continue;
    // A row that came in with the move is blank on the page until it is sent.
    const int was = row + shift;
    // With 25 rows on the page and a shift of 3, row 22 would have been row 25, so it came in.
    const bool came_in = was < 0 || was >= page_rows_;
    if (came_in && frame.Text(row).empty()) continue;
    kv_page_row(row, Cp1251ToUtf8(frame.Text(row)).c_str());
  }
  // Set only after the loop, which needs the count from the previous frame.
  page_rows_ = rows;
  if (change.title) kv_page_title(Cp1251ToUtf8(frame.title).c_str());
  if (!said_.Empty()) kv_page_lines(said_.Take().c_str());
  kv_page_state(frame.cursor_row, frame.cursor_column, frame.top, static_cast<int>(frame.state),
                static_cast<int>(frame.hint), PageChoices(frame).c_str());
}

std::optional<HostEvent> WebHost::PollEvent() {
  // An event that decodes to nothing does not end the poll; only kNoEvent does.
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

void WebHost::ReportError(const RunTimeError& error) { kv_page_error(FormatRunTimeError(error).c_str()); }

void WebHost::End(int code) {
  // Lines written since the last Present would otherwise never reach the page.
  if (!said_.Empty()) kv_page_lines(said_.Take().c_str());
  kv_page_end(code);
}

}  // namespace kvarbunya
