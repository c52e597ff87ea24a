/*
 * Shows the console window full-screen through ncursesw and turns keys, mouse reports and signals
 * into window events. Show draws into stdscr, and Update sends the result to the terminal, at once
 * or, while read-ahead events are still queued, just before WaitEvent blocks. Input goes from
 * ReadAvailable through the key decoder and Take into pending_, from which Next hands out one
 * event at a time. The constructor prepares a reset sequence in globals for the crash handler;
 * Restore is the ordinary way back, after which the host draws nothing and waits return Close.
 */
#include "shell/console/terminal_host.h"

// ncursesw with its wide-character calls, and functions rather than macros, so that
// names such as `scroll`, `move` and `columns` stay ours.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <string>
#include <vector>

#include "shell/console/console_window.h"
#include "shell/console/signals.h"
#include "shell/console/terminal_keys.h"
#include "shell/console/terminal_layout.h"
#include "shell/cp1251.h"

namespace kvarbunya {

namespace {

// Events read ahead of the window are held here; past this many, input waits in the
// terminal until the window has taken some.
constexpr std::size_t kPendingLimit = 128;
// Escape acts at once: how long ncurses waits after it for the rest of a sequence,
// unless the player has set ESCDELAY.
constexpr int kEscapeDelayMs = 25;
// How long the rest of a sequence ncurses did not know may take once it has begun.
constexpr int kSequenceGapMinMs = 50;
// Wake-ups in a row that said input was there and then read none of it, before the
// input is taken for lost rather than read again and again.
constexpr int kStuckWakeupLimit = 100;

constexpr char kTitlePush[] = "\033[22;0t";  // xterm's title stack
constexpr char kTitlePop[] = "\033[23;0t";
// Switches off xterm's mouse reporting modes. The crash routine needs this as ready bytes, because
// it cannot call mousemask from a signal handler.
constexpr char kMouseOff[] = "\033[?1006l\033[?1003l\033[?1002l\033[?1000l";

// ---- The last-resort restore of a crash: only async-signal-safe calls. ----
struct termios crash_settings;
int crash_settings_fd = -1;
int crash_output_fd = -1;
// Filled in advance by BuildCrashReset, since a signal handler must not allocate memory or look up
// terminfo.
char crash_reset[512];
std::size_t crash_reset_length = 0;

void CrashRestore() {
  const char* data = crash_reset;
  std::size_t left = crash_reset_length;
  // Eight tries at most, failed writes included, so a terminal that refuses output cannot keep
  // this loop going. The settings below are put back even if part of the reset was not written.
  for (int tries = 0; left > 0 && tries < 8; ++tries) {
    const ssize_t n = write(crash_output_fd, data, left);
    if (n > 0) {
      data += n;
      left -= std::size_t(n);
    }
  }
  if (crash_settings_fd >= 0) tcsetattr(crash_settings_fd, TCSANOW, &crash_settings);
}

void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(std::size_t(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the terminal is gone: nothing more to tell it
    }
  }
}

// A terminfo string without its padding ("$<5>"), to be written out directly.
std::string WithoutPadding(const char* capability) {
  std::string out;
  if (capability == nullptr || capability == reinterpret_cast<const char*>(-1)) return out;
  for (const char* p = capability; *p != '\0'; ++p) {
    // "ab$<5>c" becomes "abc": p jumps to '>' and the loop's ++p steps past it. A "$<" with no
    // closing '>' is copied as it stands.
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

bool HasString(const char* name) {
  const char* value = tigetstr(name);
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

bool IsPlainLocale(const char* name) {
  return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

// Terminals that take a title from OSC 2 and keep a stack of titles to give it back.
bool TerminalTakesTitle(const char* term) {
  if (term == nullptr) return false;
  const std::string_view name(term);
  for (const std::string_view family : {"xterm", "rxvt", "screen", "tmux", "alacritty", "foot", "kitty",
                                        "wezterm", "vte", "gnome", "konsole", "st", "contour", "mintty"}) {
    // The family must be the whole name or be followed by '-' or '.': "xterm-256color" passes,
    // while "stterm" is not taken for "st".
    if (name.substr(0, family.size()) != family) continue;
    if (name.size() == family.size() || name[family.size()] == '-' || name[family.size()] == '.') return true;
  }
  return false;
}

// Control bytes become spaces, so that text can neither move the cursor nor, in a title, end the
// escape sequence early. A byte without a Unicode mapping shows as '?'.
wchar_t WideOf(unsigned char cp1251) {
  if (cp1251 < 32 || cp1251 == 127) return L' ';
  return static_cast<wchar_t>(Cp1251ToUnicode(cp1251).value_or(U'?'));
}

std::wstring WideOf(std::string_view cp1251) {
  std::wstring out;
  for (const char c : cp1251) out += WideOf(static_cast<unsigned char>(c));
  return out;
}

// Used for error messages, which are decoded as UTF-8 while window text is CP1251. Malformed bytes
// and control characters are dropped, line breaks among them.
std::wstring WideOfUtf8(std::string_view utf8) {
  std::wstring out;
  Utf8Decoder decoder;
  for (const char c : utf8) {
    char32_t cp = 0;
    if (decoder.Feed(static_cast<unsigned char>(c), cp) == Utf8Decoder::Status::kChar && cp >= 32 && cp != 127) {
      out += static_cast<wchar_t>(cp);
    }
  }
  return out;
}

// Text in the locale's encoding, as the terminal's title takes it.
std::string LocaleBytes(const std::wstring& text) {
  std::string out;
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  for (const wchar_t c : text) {
    const std::size_t n = std::wcrtomb(bytes, c, &state);
    if (n == static_cast<std::size_t>(-1)) {
      out += '?';
      // After a failed conversion the shift state is undefined, so the next character starts from
      // a fresh one.
      state = {};
    } else {
      out.append(bytes, n);
    }
  }
  return out;
}

cchar_t Cell(wchar_t c, attr_t attributes = A_NORMAL) {
  cchar_t cell;
  const wchar_t text[2] = {c, L'\0'};
  setcchar(&cell, text, attributes, 0, nullptr);
  return cell;
}

// Owns the SCREEN and the input pad. The crash globals above belong to the whole process, so the
// arrangement supports one live host at a time.
class TerminalHost final : public ConsoleHost {
 public:
  TerminalHost(SCREEN* screen, const struct termios* saved_settings);
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  void LineWritten(std::string_view) override {}
  void Show(const ConsoleWindow& window) override;
  std::optional<HostEvent> PollEvent() override;
  HostEvent WaitEvent(WaitKind kind) override;
  void ReportError(std::string_view message) override;

 private:
  std::optional<HostEvent> Next();
  void ReadAvailable();
  void Take(const DecodedInput& decoded);
  void TakeMouse();
  void Relayout();
  HostEvent ResizeEvent() const { return HostEvent::Resize(layout_.view_rows, layout_.view_columns); }

  void Draw(const ConsoleWindow& window);
  void DrawFrame(std::string_view title);
  void DrawBorder(int top, int left, int height, int width);
  void DrawView(const ConsoleWindow& window);
  void DrawBar(const ScrollBar& bar, bool vertical, int total, int visible, int position);
  void DrawLabel(int row, const FrameLabel& label, attr_t attributes);
  void DrawErrorScreen();
  void Update();
  void SetTerminalTitle(std::string_view cp1251);
  void BuildCrashReset();
  void Restore();

  SCREEN* screen_;
  WINDOW* input_;  // a pad: reading keys from it never refreshes anything
  int input_fd_ = STDIN_FILENO;
  int output_fd_ = STDOUT_FILENO;
  bool utf8_ = false;
  bool mouse_ = false;
  bool title_pushed_ = false;
  bool restored_ = false;
  int sequence_gap_ms_ = kSequenceGapMinMs;
  int stuck_wakeups_ = 0;
  bool input_lost_ = false;
  TerminalKeyDecoder decoder_;
  // Events read ahead, oldest first; signals overtake them in Next.
  std::deque<HostEvent> pending_;
  FrameLayout layout_;
  // Set at the start and after a layout change: the next draw erases stdscr first, so parts of the
  // old frame do not remain.
  bool clear_due_ = true;
  bool update_due_ = false;
  // want_caret_ is what the last draw asked for and caret_shown_ is what the terminal has; Update
  // calls curs_set when they differ.
  bool want_caret_ = false;
  bool caret_shown_ = true;
  std::string shown_title_;
  bool title_shown_ = false;
  // The window last shown, to draw again under the error box. The window outlives
  // every call it makes to its host.
  const ConsoleWindow* window_ = nullptr;
  std::optional<ErrorBoxLayout> error_box_;
  std::wstring error_text_;
};

TerminalHost::TerminalHost(SCREEN* screen, const struct termios* saved_settings)
    : screen_(screen),
      input_(newpad(1, 1)),
      decoder_([](int code) {
        // keybound returns the escape sequence behind a key code in malloc'ed memory, or null if
        // there is none, so it is copied and then freed.
        char* bound = keybound(code, 0);
        std::string sequence = bound != nullptr ? bound : "";
        std::free(bound);
        return sequence;
      }) {
  // raw makes Ctrl+C arrive as a character rather than a signal, and nonl keeps Enter as a
  // carriage return.
  raw();
  noecho();
  nonl();
  typeahead(-1);  // draw every update whole, even with keys waiting
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, TRUE);
  keypad(input_, TRUE);
  // wget_wch must not wait for a key: the waiting is done by poll, which watches the wake pipe as
  // well.
  nodelay(input_, TRUE);
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(kEscapeDelayMs);
  // Without ESCDELAY this is max(25, 50) = 50 ms; with ESCDELAY=200 it is 200, so the decoder
  // waits no less than the player asked for.
  sequence_gap_ms_ = std::max(get_escdelay(), kSequenceGapMinMs);
  mouse_ = mousemask(BUTTON1_PRESSED | BUTTON1_CLICKED | BUTTON4_PRESSED | BUTTON5_PRESSED | BUTTON_SHIFT,
                     nullptr) != 0;
  mouseinterval(0);  // a press acts at once, without waiting to see a click
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  if (TerminalTakesTitle(std::getenv("TERM"))) {
    WriteAll(output_fd_, kTitlePush);
    title_pushed_ = true;
  }
  layout_ = LayOutFrame(LINES, COLS);
  pending_.push_back(ResizeEvent());  // the window learns how much of it shows
  // The crash globals are complete before SetCrashRestore publishes the routine that reads them.
  // BuildCrashReset also needs mouse_ and title_pushed_ settled, because they decide what goes
  // into the sequence.
  if (saved_settings != nullptr) {
    crash_settings = *saved_settings;
    crash_settings_fd = input_fd_;
  }
  crash_output_fd = output_fd_;
  BuildCrashReset();
  signals::SetCrashRestore(CrashRestore);
}

TerminalHost::~TerminalHost() {
  Restore();
  if (input_ != nullptr) delwin(input_);
  delscreen(screen_);
}

void TerminalHost::BuildCrashReset() {
  std::string reset;
  if (mouse_) reset += kMouseOff;
  // The order is plain attributes, visible cursor, keypad mode off, alternate screen left. A
  // result longer than the 512-byte buffer is cut to fit.
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) reset += WithoutPadding(tigetstr(name));
  if (title_pushed_) reset += kTitlePop;
  crash_reset_length = std::min(reset.size(), sizeof crash_reset);
  std::memcpy(crash_reset, reset.data(), crash_reset_length);
}

// One way back for every way out; the second call does nothing.
void TerminalHost::Restore() {
  if (restored_) return;
  restored_ = true;
  signals::SetCrashRestore(nullptr);
  // The crash routine is withdrawn and its data cleared before the terminal is changed, so a later
  // crash does not repeat the reset. The title is popped after endwin, once ncurses has finished
  // its output.
  crash_settings_fd = -1;
  crash_reset_length = 0;
  if (mouse_) mousemask(0, nullptr);
  curs_set(1);
  endwin();
  if (title_pushed_) WriteAll(output_fd_, kTitlePop);
}

// ---- Showing the window ----

void TerminalHost::Show(const ConsoleWindow& window) {
  window_ = &window;
  if (restored_) return;
  Draw(window);
  if (error_box_) DrawErrorScreen();
  // Events already read will change the window again: draw the last of them only.
  if (pending_.empty()) {
    Update();
  } else {
    // With five keys queued and a Show after each, the first four redraw stdscr alone, and the one
    // after the fifth updates the terminal.
    update_due_ = true;
  }
}

void TerminalHost::Draw(const ConsoleWindow& window) {
  if (clear_due_) {
    werase(stdscr);
    clear_due_ = false;
  }
  DrawFrame(window.Title());
  DrawView(window);
  DrawBar(layout_.vertical, true, ConsoleWindow::kRows, layout_.view_rows, window.ViewTop());
  DrawBar(layout_.horizontal, false, ConsoleWindow::kColumns, layout_.view_columns, window.ViewLeft());
  if (layout_.vertical.shown && layout_.horizontal.shown) {
    const cchar_t blank = Cell(L' ');
    mvwadd_wch(stdscr, layout_.horizontal.row, layout_.vertical.column, &blank);
  }
  // Window coordinates become view coordinates: with the cursor at row 12 and ViewTop at 5 the
  // caret goes to view row 7. A cursor scrolled out of view, or a window that is not waiting, gets
  // no caret. wmove comes after the drawing, which moves the cursor too.
  const int row = window.CursorRow() - window.ViewTop();
  const int column = window.CursorColumn() - window.ViewLeft();
  want_caret_ = window.Waiting() && row >= 0 && row < layout_.view_rows && column >= 0 &&
                column < layout_.view_columns;
  if (want_caret_) wmove(stdscr, layout_.view_row + row, layout_.view_column + column);
  if (window.Title() != shown_title_ || !title_shown_) {
    shown_title_ = std::string(window.Title());
    title_shown_ = false;
  }
}

void TerminalHost::DrawFrame(std::string_view title) {
  if (!layout_.framed) return;
  DrawBorder(layout_.top, layout_.left, layout_.height, layout_.width);
  const FrameLabels labels = LabelFrame(layout_, WideOf(title));
  if (labels.title) DrawLabel(layout_.top, *labels.title, A_BOLD);
  DrawLabel(layout_.top, FrameLabel{layout_.close_column, utf8_ ? L"[×]" : L"[X]"}, A_BOLD);
  if (labels.hint) DrawLabel(layout_.Bottom(), *labels.hint, A_NORMAL);
  if (labels.notice) DrawLabel(layout_.Bottom(), *labels.notice, A_NORMAL);
}

// A line-drawn rectangle; the inside is left as it is.
void TerminalHost::DrawBorder(int top, int left, int height, int width) {
  // The corners take one cell each, so a box 10 wide has 8 cells of line between them; width and
  // height must be at least 2.
  const int bottom = top + height - 1;
  const int right = left + width - 1;
  mvwadd_wch(stdscr, top, left, WACS_ULCORNER);
  mvwhline_set(stdscr, top, left + 1, WACS_HLINE, width - 2);
  mvwadd_wch(stdscr, top, right, WACS_URCORNER);
  mvwvline_set(stdscr, top + 1, left, WACS_VLINE, height - 2);
  mvwvline_set(stdscr, top + 1, right, WACS_VLINE, height - 2);
  mvwadd_wch(stdscr, bottom, left, WACS_LLCORNER);
  mvwhline_set(stdscr, bottom, left + 1, WACS_HLINE, width - 2);
  mvwadd_wch(stdscr, bottom, right, WACS_LRCORNER);
}

void TerminalHost::DrawLabel(int row, const FrameLabel& label, attr_t attributes) {
  std::vector<cchar_t> cells;
  for (const wchar_t c : label.text) cells.push_back(Cell(c, attributes));
  mvwadd_wchnstr(stdscr, row, label.column, cells.data(), int(cells.size()));
}

void TerminalHost::DrawView(const ConsoleWindow& window) {
  std::vector<cchar_t> cells(std::size_t(layout_.view_columns));
  for (int r = 0; r < layout_.view_rows; ++r) {
    const int row = window.ViewTop() + r;
    for (int c = 0; c < layout_.view_columns; ++c) {
      const int column = window.ViewLeft() + c;
      const bool inside = row < ConsoleWindow::kRows && column < ConsoleWindow::kColumns;
      cells[std::size_t(c)] = Cell(inside ? WideOf(window.Cell(row, column)) : L' ');
    }
    mvwadd_wchnstr(stdscr, layout_.view_row + r, layout_.view_column, cells.data(), layout_.view_columns);
  }
}

void TerminalHost::DrawBar(const ScrollBar& bar, bool vertical, int total, int visible, int position) {
  if (!bar.shown) return;
  const Thumb thumb = ThumbOf(bar.TrackLength(), total, visible, position);
  for (int i = 0; i < bar.length; ++i) {
    cchar_t cell;
    // The thumb is measured along the track, not the bar. If the track starts at 1, a thumb with
    // start 2 and length 3 covers bar cells 3 to 5.
    const int on_track = i - bar.TrackStart();
    if (bar.arrows && i == 0) {
      cell = utf8_ ? Cell(vertical ? L'▲' : L'◄') : *(vertical ? WACS_UARROW : WACS_LARROW);
    } else if (bar.arrows && i == bar.length - 1) {
      cell = utf8_ ? Cell(vertical ? L'▼' : L'►') : *(vertical ? WACS_DARROW : WACS_RARROW);
    } else if (on_track >= thumb.start && on_track < thumb.start + thumb.length) {
      cell = utf8_ ? Cell(L'█') : Cell(L' ', A_REVERSE);
    } else {
      cell = utf8_ ? Cell(L'░') : *WACS_CKBOARD;
    }
    mvwadd_wch(stdscr, vertical ? bar.row + i : bar.row, vertical ? bar.column : bar.column + i, &cell);
  }
}

// The error box over the window, or over an empty screen when nothing was shown yet.
void TerminalHost::DrawErrorScreen() {
  if (clear_due_ || window_ == nullptr) {
    werase(stdscr);
    clear_due_ = false;
  }
  const ErrorBoxLayout& box = *error_box_;
  const cchar_t blank = Cell(L' ');
  for (int row = box.top; row < box.top + box.height; ++row) mvwhline_set(stdscr, row, box.left, &blank, box.width);
  if (box.width >= 2 && box.height >= 2) DrawBorder(box.top, box.left, box.height, box.width);
  const std::wstring caption = L" Ошибка ";
  if (int(caption.size()) + 2 <= box.width) {
    DrawLabel(box.top, FrameLabel{box.left + (box.width - int(caption.size())) / 2, caption}, A_BOLD);
  }
  for (std::size_t i = 0; i < box.lines.size(); ++i) {
    const std::wstring& line = box.lines[i];
    // A line longer than the box would get a negative offset: 26 characters in a width of 20 give
    // -3. max pins it to the left edge, and substr cuts it to the width.
    const int column = std::max(box.left, box.left + (box.width - int(line.size())) / 2);
    DrawLabel(box.top + 2 + int(i), FrameLabel{column, line.substr(0, std::size_t(box.width))}, A_NORMAL);
  }
  DrawLabel(box.button_row, FrameLabel{box.button_column, std::wstring(L"[ OK ]").substr(0, std::size_t(box.button_width))},
            A_REVERSE | A_BOLD);
  want_caret_ = false;
}

void TerminalHost::Update() {
  update_due_ = false;
  // The caret is hidden before the drawing and shown after it, so it is not seen jumping about.
  // The title follows doupdate, so that its direct write does not fall into the middle of ncurses'
  // output.
  if (!want_caret_ && caret_shown_) {
    curs_set(0);
    caret_shown_ = false;
  }
  wnoutrefresh(stdscr);
  doupdate();
  if (want_caret_ && !caret_shown_) {
    curs_set(1);
    caret_shown_ = true;
  }
  if (!title_shown_) {
    SetTerminalTitle(shown_title_);
    title_shown_ = true;
  }
}

void TerminalHost::SetTerminalTitle(std::string_view cp1251) {
  // No title is set unless the old one was pushed first, since it could not be given back.
  if (!title_pushed_) return;
  std::string sequence = "\033]2;";
  sequence += LocaleBytes(WideOf(cp1251));
  sequence += '\007';
  WriteAll(output_fd_, sequence);
}

// ---- Events ----

void TerminalHost::Relayout() {
  struct winsize size = {};
  // The SIGWINCH handler just sets a flag, so ncurses has to be told the new size. resize_term,
  // unlike resizeterm, queues no KEY_RESIZE, so this does not cause another resize event. If the
  // size cannot be read, LINES and COLS keep their values.
  if (ioctl(output_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
  }
  layout_ = LayOutFrame(LINES, COLS);
  if (error_box_) error_box_ = LayOutErrorBox(LINES, COLS, error_text_);
  clearok(curscr, TRUE);  // after a resize nothing on the terminal can be trusted
  clear_due_ = true;
}

// An event already known: a signal's, or one read ahead; a close once input is lost.
std::optional<HostEvent> TerminalHost::Next() {
  // Signals come ahead of queued input, so a close or a break is not held up by keys read earlier.
  // input_lost_ is looked at last, so keys read before the terminal went away are still delivered.
  if (signals::TakeClose()) return HostEvent::Close();
  if (signals::TakeBreak()) return HostEvent::Break();
  if (signals::TakeResize()) {
    Relayout();
    return ResizeEvent();
  }
  if (!pending_.empty()) {
    const HostEvent event = pending_.front();
    pending_.pop_front();
    return event;
  }
  if (input_lost_) return HostEvent::Close();
  return std::nullopt;
}

// Reads whatever input is there, without waiting.
void TerminalHost::ReadAvailable() {
  if (input_lost_) return;
  while (pending_.size() < kPendingLimit) {
    wint_t c = 0;
    const int result = wget_wch(input_, &c);
    if (result == ERR) {
      // An Escape with nothing after it is the Escape key.
      if (decoder_.NextWait() == TerminalKeyDecoder::Wait::kNoWait) Take(decoder_.Expire());
      return;
    }
    const int value = static_cast<int>(c);
    // The same number can be a key code or a character, so the result of wget_wch has to be passed
    // on with it: 259 is KEY_UP as a code and 'ă' as a character.
    Take(decoder_.Feed(result == KEY_CODE_YES ? TerminalInput::KeyCode(value) : TerminalInput::Character(value)));
  }
}

void TerminalHost::Take(const DecodedInput& decoded) {
  switch (decoded.kind) {
    case DecodedInput::Kind::kNothing:
      break;
    case DecodedInput::Kind::kEvent:
      pending_.push_back(decoded.event);
      break;
    case DecodedInput::Kind::kMouse:
      TakeMouse();
      break;
    case DecodedInput::Kind::kResize:
      Relayout();
      pending_.push_back(ResizeEvent());
      break;
  }
}

void TerminalHost::TakeMouse() {
  MEVENT report = {};
  if (getmouse(&report) != OK) return;
  MouseAction action;
  if (report.bstate & BUTTON4_PRESSED) {
    action.kind = MouseAction::Kind::kWheelUp;
  } else if (report.bstate & BUTTON5_PRESSED) {
    action.kind = MouseAction::Kind::kWheelDown;
  } else if (report.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) {
    action.kind = MouseAction::Kind::kPress;
  } else {
    return;
  }
  action.shift = (report.bstate & BUTTON_SHIFT) != 0;
  action.row = report.y;
  action.column = report.x;
  // While the error box is up the mouse works its button alone; a press there becomes Enter, which
  // ReportError accepts as dismissal.
  if (error_box_) {
    if (action.kind == MouseAction::Kind::kPress && error_box_->OnButton(action.row, action.column)) {
      pending_.push_back(HostEvent::Key(13));
    }
    return;
  }
  const int view_top = window_ != nullptr ? window_->ViewTop() : 0;
  const int view_left = window_ != nullptr ? window_->ViewLeft() : 0;
  for (const HostEvent& event : MouseEvents(layout_, view_top, view_left, action)) pending_.push_back(event);
}

std::optional<HostEvent> TerminalHost::PollEvent() {
  if (restored_) return std::nullopt;
  if (auto event = Next()) return event;
  ReadAvailable();
  return Next();
}

HostEvent TerminalHost::WaitEvent(WaitKind) {
  if (restored_) return HostEvent::Close();
  for (;;) {
    if (const auto event = Next()) return *event;
    ReadAvailable();
    if (!pending_.empty()) continue;
    // Nothing more is at hand to read, so deferred drawing has to go out before poll blocks.
    if (update_due_) Update();
    const bool in_sequence = decoder_.NextWait() == TerminalKeyDecoder::Wait::kShortly;
    pollfd fds[2] = {{input_fd_, POLLIN, 0}, {signals::WakeFd(), POLLIN, 0}};
    // The timeout is finite only inside an unfinished sequence, so a result of 0 means that the
    // sequence broke off, and Expire settles what was typed. The second descriptor is left out
    // when there is no wake pipe.
    const int ready = poll(fds, signals::WakeFd() >= 0 ? 2 : 1, in_sequence ? sequence_gap_ms_ : -1);
    if (ready == 0) {  // the rest of the sequence never came
      Take(decoder_.Expire());
      continue;
    }
    if (ready < 0) {
      if (errno != EINTR && errno != EAGAIN) input_lost_ = true;
      continue;
    }
    // Emptying the pipe before Next looks at the flags keeps a signal that arrives in between: it
    // writes a new byte.
    if (fds[1].revents != 0) signals::DrainWake();
    const short input = fds[0].revents;
    if ((input & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      input_lost_ = true;  // the terminal went away
    } else if ((input & POLLIN) != 0) {
      // Readable with nothing to read is the end of input: never read it again.
      int available = 0;
      if (ioctl(input_fd_, FIONREAD, &available) == 0 && available == 0) {
        input_lost_ = true;
        continue;
      }
      const std::size_t before = pending_.size();
      ReadAvailable();
      int left = 0;
      // Progress means fewer bytes waiting or a new event; an FIONREAD that fails counts as
      // progress too. With 3 bytes waiting before and after and no event, the counter rises, and
      // at 101 in a row the input is given up.
      const bool read_some = ioctl(input_fd_, FIONREAD, &left) != 0 || left < available || pending_.size() != before;
      stuck_wakeups_ = read_some ? 0 : stuck_wakeups_ + 1;
      if (stuck_wakeups_ > kStuckWakeupLimit) input_lost_ = true;
    }
  }
}

// ---- The error box ----

void TerminalHost::ReportError(std::string_view message) {
  if (!restored_) {
    error_text_ = WideOfUtf8(message);
    error_box_ = LayOutErrorBox(LINES, COLS, error_text_);
    if (window_ != nullptr) Draw(*window_);
    DrawErrorScreen();
    Update();
    // The box runs its own event loop on WaitEvent. Once input is lost WaitEvent returns Close,
    // which dismisses the box, so a terminal that has gone away cannot hold the program here.
    for (bool dismissed = false; !dismissed;) {
      const HostEvent event = WaitEvent(WaitKind::kKey);
      switch (event.type) {
        case HostEvent::Type::kKey:
          dismissed = event.key == 13 || event.key == 27 || event.key == ' ';
          break;
        case HostEvent::Type::kBreak:
        case HostEvent::Type::kClose:
          dismissed = true;
          break;
        case HostEvent::Type::kResize:
          if (window_ != nullptr) Draw(*window_);
          DrawErrorScreen();
          Update();
          break;
        case HostEvent::Type::kScroll:
          break;
      }
    }
    error_box_.reset();
    // The terminal is given back before the message is repeated on standard error, so the line
    // stays on the ordinary screen. From here on WaitEvent returns Close.
    Restore();
  }
  std::string line(message);
  line += '\n';
  WriteAll(STDERR_FILENO, line);
}

}  // namespace

std::unique_ptr<ConsoleHost> OpenTerminalHost() {
  // ncursesw writes the locale's encoding; the plain C locale has no Cyrillic.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  // Copied, because later setlocale calls may overwrite the string that current points to.
  const std::string previous = current != nullptr ? current : "C";
  // The locale from the environment comes first; if it is plain or unusable, C.UTF-8 is tried
  // under two spellings. This has to happen before newterm, since ncurses goes by the locale in
  // force.
  if (IsPlainLocale(std::setlocale(LC_CTYPE, ""))) {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "C.utf8");
  }
  struct termios settings;
  const bool have_settings = tcgetattr(STDIN_FILENO, &settings) == 0;
  // newterm reports failure by returning null, where initscr would end the program; the caller
  // then gets null and the earlier locale back.
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen != nullptr && !HasString("cup")) {  // a terminal that cannot place the cursor
    endwin();
    delscreen(screen);
    screen = nullptr;
  }
  if (screen == nullptr) {
    std::setlocale(LC_CTYPE, previous.c_str());
    return nullptr;
  }
  return std::make_unique<TerminalHost>(screen, have_settings ? &settings : nullptr);
}

}  // namespace kvarbunya
