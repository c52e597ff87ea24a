#include "hosts/terminal/session.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>

#include "console/cp1251.h"
#include "hosts/posix/signals.h"
#include "hosts/posix/write_all.h"
#include "hosts/terminal/latin.h"
#include "hosts/terminal/terminal_kind.h"
#include "hosts/terminal/terminfo.h"

namespace kvarbunya {

namespace {

// Escape acts at once: how long ncurses waits after it for the rest of a sequence,
// unless the player has set ESCDELAY.
constexpr int kEscapeDelayMs = 25;
// How long the rest of a sequence ncurses did not know may take once it has begun.
constexpr int kSequenceGapMinMs = 50;

constexpr char kTitlePush[] = "\033[22;0t";  // xterm's title stack
constexpr char kTitlePop[] = "\033[23;0t";
constexpr char kMouseOff[] = "\033[?1006l\033[?1003l\033[?1002l\033[?1000l";
// What the terminal may still send once mouse reports are off (the release of the
// button that closed the window): read until it has been quiet this long, and never
// for longer than the bound.
constexpr int kDrainQuietMs = 40;
constexpr int kDrainLimitMs = 250;

// Reads and drops what arrives on `fd` until it has been quiet for a moment, within
// the bound, so that none of it reaches the shell.
void DrainInput(int fd) {
  for (int waited = 0; waited < kDrainLimitMs; waited += kDrainQuietMs) {
    struct pollfd input = {fd, POLLIN, 0};
    if (poll(&input, 1, kDrainQuietMs) <= 0 || (input.revents & POLLIN) == 0) break;
    char bytes[256];
    if (read(fd, bytes, sizeof bytes) <= 0) break;
  }
  tcflush(fd, TCIFLUSH);
}

// The size is the terminal's own: LINES and COLUMNS left in the environment by a shell
// or a script are no more than a stale guess. A size past what a terminal can show is
// bounded before ncurses allocates its screens for it: it is handed over as LINES and
// COLUMNS, the one way ncurses takes a size other than the terminal's. Returns the size
// ncurses will take where the terminal tells it, and 0 x 0 where it does not.
struct winsize TakeTheTerminalsSize() {
  struct winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) size = {};
  if (size.ws_row > kMaxTerminalRows || size.ws_col > kMaxTerminalColumns) {
    const int rows = std::min<int>(size.ws_row, kMaxTerminalRows);
    const int columns = std::min<int>(size.ws_col, kMaxTerminalColumns);
    size.ws_row = static_cast<unsigned short>(rows > 0 ? rows : kMaxTerminalRows);
    size.ws_col = static_cast<unsigned short>(columns > 0 ? columns : kMaxTerminalColumns);
    setenv("LINES", std::to_string(size.ws_row).c_str(), 1);
    setenv("COLUMNS", std::to_string(size.ws_col).c_str(), 1);
    use_env(TRUE);
    use_tioctl(FALSE);
  } else {
    use_env(FALSE);
    use_tioctl(TRUE);
  }
  return size;
}

bool IsPlainLocale(const char* name) {
  return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

// CP1251 text in the locale's encoding, as the terminal's title takes it; control
// characters are left out.
std::string LocaleBytes(std::string_view cp1251) {
  std::string out;
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  for (const char c : cp1251) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) continue;
    const auto wide = static_cast<wchar_t>(Cp1251ToUnicode(byte).value_or(U'?'));
    const std::size_t n = std::wcrtomb(bytes, wide, &state);
    if (n == static_cast<std::size_t>(-1)) {
      out += '?';
      state = {};
    } else {
      out.append(bytes, n);
    }
  }
  return out;
}

constexpr std::size_t kRoomToStartCurses = std::size_t{1} << 20;

// Whether `bytes` of memory can be had now. The block is handed back at once, for
// curses to take in its own pieces.
bool RoomFor(std::size_t bytes) {
  void* room = std::malloc(bytes);
  std::free(room);
  return room != nullptr;
}

// What curses takes for its screens at a size: stdscr, curscr and newscr, each a line
// of cells for every row (one more of each than shown), and a line's own record and the
// allocator's bookkeeping on top. A window keeps its old lines until its new ones are
// all there, so a resize needs this much besides what the old ones hold.
std::size_t CursesScreensBytes(int rows, int columns) {
  constexpr std::size_t kScreens = 3;
  constexpr std::size_t kPerLine = 64;
  const auto lines = std::size_t(rows) + 1;
  return kScreens * lines * ((std::size_t(columns) + 1) * sizeof(cchar_t) + kPerLine);
}

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::Open(std::size_t host_bytes_per_cell,
                                                       bool* unknown_terminal) {
  if (unknown_terminal != nullptr) *unknown_terminal = false;
  // ncursesw writes the locale's encoding; the plain C locale has no Cyrillic.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string previous = current != nullptr ? current : "C";
  if (IsPlainLocale(std::setlocale(LC_CTYPE, ""))) {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "C.utf8");
  }
  struct termios settings;
  const bool have_settings = tcgetattr(STDIN_FILENO, &settings) == 0;
  // curses' first writes already wait for a terminal that takes no output: a close
  // signal still ends the game from here on, with the settings put back.
  if (have_settings) posix::ArmStallEnd(posix::StallEnd{STDIN_FILENO, settings});
  const posix::StallWatch watch;
  const struct winsize size = TakeTheTerminalsSize();
  // ncurses 6.4 does not check all its allocations while it starts: with too little
  // memory left, newterm reads through a null pointer, or fails as for an unknown
  // terminal. It starts only where room for more than it takes can be had at the
  // terminal's size (the room is handed back for it to use).
  const std::size_t cells = std::size_t(size.ws_row) * size.ws_col;
  if (!RoomFor(kRoomToStartCurses + CursesScreensBytes(size.ws_row, size.ws_col) +
               cells * host_bytes_per_cell)) {
    throw std::bad_alloc();
  }
  // A terminal without a description here may still be one that follows xterm.
  SCREEN* screen = nullptr;
  const char* term = std::getenv("TERM");
  const auto name = TerminfoNameFor(term != nullptr ? term : "", [&screen](const std::string& candidate) {
    screen = newterm(candidate.c_str(), stdout, stdin);
    return screen != nullptr;
  });
  if (!name && unknown_terminal != nullptr) *unknown_terminal = true;
  if (screen != nullptr && TerminfoString("cup") == nullptr) {  // a terminal that cannot place the cursor
    endwin();
    delscreen(screen);
    screen = nullptr;
  }
  if (screen == nullptr) {
    std::setlocale(LC_CTYPE, previous.c_str());
    return nullptr;
  }
  if (LINES > kMaxTerminalRows || COLS > kMaxTerminalColumns) {
    resize_term(std::min(LINES, kMaxTerminalRows), std::min(COLS, kMaxTerminalColumns));
  }
  // Until a program has once been through endwin, ncurses 6.4 sends the terminal its
  // output after every cursor move; the first update comes back from it as usual.
  endwin();
  return std::unique_ptr<TerminalSession>(new TerminalSession(screen, have_settings ? &settings : nullptr));
}

TerminalSession::TerminalSession(SCREEN* screen, const struct termios* saved_settings)
    : screen_(screen), keys_(newpad(1, 1)), input_fd_(STDIN_FILENO), output_fd_(STDOUT_FILENO) {
  raw();
  noecho();
  nonl();
  typeahead(-1);  // draw every update whole, even with keys waiting
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, TRUE);
  keypad(keys_, TRUE);
  nodelay(keys_, TRUE);
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(kEscapeDelayMs);
  sequence_gap_ms_ = std::max(get_escdelay(), kSequenceGapMinMs);
  mouse_ = mousemask(BUTTON1_PRESSED | BUTTON1_CLICKED | BUTTON4_PRESSED | BUTTON5_PRESSED | BUTTON_SHIFT,
                     nullptr) != 0;
  mouseinterval(0);  // a press acts at once, without waiting to see a click
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  const char* term = std::getenv("TERM");
  title_style_ = TitleStyleFor(term != nullptr ? term : "", std::getenv("TMUX") != nullptr,
                               std::getenv("STY") != nullptr);
  PushTitle();
  ArmCrashRestore(saved_settings);
}

TerminalSession::~TerminalSession() {
  Restore();
  if (keys_ != nullptr) delwin(keys_);
  delscreen(screen_);
}

void TerminalSession::ArmCrashRestore(const struct termios* saved_settings) {
  std::string reset;
  if (mouse_) reset += kMouseOff;
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) reset += TerminfoBytes(name);
  if (title_pushed_) reset += kTitlePop;
  posix::CrashRestore restore;
  restore.output_fd = output_fd_;
  restore.SetBytes(reset);
  if (saved_settings != nullptr) {
    restore.settings_fd = input_fd_;
    restore.settings = *saved_settings;
  }
  posix::ArmCrashRestore(restore);
}

void TerminalSession::PushTitle() {
  if (title_style_ != TitleStyle::kXterm || title_pushed_) return;
  posix::WriteAll(output_fd_, kTitlePush);
  title_pushed_ = true;
}

void TerminalSession::PopTitle() {
  if (!title_pushed_) return;
  posix::WriteAll(output_fd_, kTitlePop);
  title_pushed_ = false;
}

void TerminalSession::SetTitle(std::string_view cp1251) {
  if (restored_) return;
  std::string sequence;
  switch (title_style_) {
    case TitleStyle::kNone: return;
    case TitleStyle::kXterm:
      if (!title_pushed_) return;
      sequence = "\033]2;" + LocaleBytes(cp1251) + "\007";
      break;
    // GNU screen shows no window name beyond Latin-1, whatever the encoding.
    case TitleStyle::kScreen: sequence = "\033k" + LatinText(cp1251) + "\033\\"; break;
  }
  SendBytesThroughCurses(sequence);
}

bool TerminalSession::Resize(int rows, int columns, std::size_t host_bytes_per_cell) {
  if (restored_) return false;
  rows = std::clamp(rows, 1, kMaxTerminalRows);
  columns = std::clamp(columns, 1, kMaxTerminalColumns);
  if (rows == LINES && columns == COLS) return true;
  const std::size_t cells = std::size_t(rows) * std::size_t(columns);
  if (!RoomFor(kRoomToStartCurses + CursesScreensBytes(rows, columns) + cells * host_bytes_per_cell))
    return false;
  if (resize_term(rows, columns) == OK) return true;
  Restore();
  throw std::bad_alloc();
}

void TerminalSession::Suspend() {
  if (restored_) return;
  {
    const posix::StallWatch watch;
    endwin();    // the terminal as the shell had it, while the game is stopped
    PopTitle();  // and its title
  }
  posix::StopHere();
  const posix::StallWatch watch;
  PushTitle();
  Resume();
}

void TerminalSession::Resume() {
  if (restored_) return;
  // After a stop ncurses did not see (SIGSTOP) the shell has put its own modes back;
  // after endwin, the next refresh enters the game's screen and modes again.
  if (!isendwin()) reset_prog_mode();
  clearok(curscr, TRUE);  // the next update draws everything afresh
}

void TerminalSession::Restore() {
  if (restored_) return;
  restored_ = true;
  // A terminal that takes no more output would hold the way out for good.
  const posix::StallWatch watch;
  posix::DisarmCrashRestore();
  if (mouse_) {
    // Every mouse mode the terminal may be in, off; then what it sent before it saw that
    // is read and dropped while the input is still raw, so that none of it reaches the
    // shell, nor is echoed on its way there.
    mousemask(0, nullptr);
    posix::WriteAll(output_fd_, kMouseOff);
    DrainInput(input_fd_);
  }
  curs_set(1);
  endwin();
  PopTitle();
}

}  // namespace kvarbunya
