#include "hosts/terminal/session.h"

#include <langinfo.h>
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

bool HasString(const char* name) {
  const char* value = tigetstr(name);
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

// A terminfo string without its padding ("$<5>"), to be written out directly.
std::string WithoutPadding(const char* capability) {
  std::string out;
  if (capability == nullptr || capability == reinterpret_cast<const char*>(-1)) return out;
  for (const char* p = capability; *p != '\0'; ++p) {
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

// The size is the terminal's own: LINES and COLUMNS left in the environment by a shell
// or a script are no more than a stale guess. A size past what a terminal can show is
// bounded before ncurses allocates its screens for it: it is handed over as LINES and
// COLUMNS, the one way ncurses takes a size other than the terminal's.
void TakeTheTerminalsSize() {
  struct winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
      (size.ws_row > kMaxTerminalRows || size.ws_col > kMaxTerminalColumns)) {
    const int rows = std::min<int>(size.ws_row, kMaxTerminalRows);
    const int columns = std::min<int>(size.ws_col, kMaxTerminalColumns);
    setenv("LINES", std::to_string(rows > 0 ? rows : kMaxTerminalRows).c_str(), 1);
    setenv("COLUMNS", std::to_string(columns > 0 ? columns : kMaxTerminalColumns).c_str(), 1);
    use_env(TRUE);
    use_tioctl(FALSE);
  } else {
    use_env(FALSE);
    use_tioctl(TRUE);
  }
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
    if (name.substr(0, family.size()) != family) continue;
    if (name.size() == family.size() || name[family.size()] == '-' || name[family.size()] == '.') return true;
  }
  return false;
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

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::Open() {
  // ncursesw writes the locale's encoding; the plain C locale has no Cyrillic.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string previous = current != nullptr ? current : "C";
  if (IsPlainLocale(std::setlocale(LC_CTYPE, ""))) {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "C.utf8");
  }
  struct termios settings;
  const bool have_settings = tcgetattr(STDIN_FILENO, &settings) == 0;
  TakeTheTerminalsSize();
  // ncurses 6.4 does not check all its allocations while it starts: with too little
  // memory left, newterm reads through a null pointer. It starts only where room for
  // more than it takes can be had (the room is handed back for it to use).
  void* room = std::malloc(kRoomToStartCurses);
  if (room == nullptr) throw std::bad_alloc();
  std::free(room);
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
  if (TerminalTakesTitle(std::getenv("TERM"))) {
    posix::WriteAll(output_fd_, kTitlePush);
    title_pushed_ = true;
  }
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
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) reset += WithoutPadding(tigetstr(name));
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

void TerminalSession::SetTitle(std::string_view cp1251) {
  if (!title_pushed_ || restored_) return;
  std::string sequence = "\033]2;";
  sequence += LocaleBytes(cp1251);
  sequence += '\007';
  posix::WriteAll(output_fd_, sequence);  // a terminal gone has no title to set
}

void TerminalSession::Suspend() {
  if (restored_) return;
  endwin();  // the terminal as the shell had it, while the game is stopped
  posix::StopHere();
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
  posix::DisarmCrashRestore();
  if (mouse_) mousemask(0, nullptr);
  curs_set(1);
  endwin();
  if (title_pushed_) posix::WriteAll(output_fd_, kTitlePop);
}

}  // namespace kvarbunya
