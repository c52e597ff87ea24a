// The terminal console's session: starting ncursesw on the terminal, its modes, the
// terminal's own title, and putting everything back, on every way out.
//
// - Under the C or POSIX locale the session switches to C.UTF-8, so that Russian shows.
// - Keys come in raw mode, without echo; a lone Escape acts after ESCDELAY (25 ms
//   unless the player has set one); the mouse reports presses and the wheel.
// - The terminal's title is pushed on xterm's title stack where the terminal keeps
//   one, follows the window's, and is popped at the end and while the game is stopped.
//   GNU screen gets its own title sequence instead, in Latin letters (it shows no
//   Cyrillic window name), and keeps the last title.
// - The size comes from the terminal, never from LINES and COLUMNS, and is bounded.
// - Restore() is the one way back, idempotent; the crash handler has the same bytes
//   ready, prepared when the session starts.
#pragma once

#include <termios.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "hosts/terminal/ncurses_wide.h"
#include "hosts/terminal/terminal_kind.h"

namespace kvarbunya {

// No terminal shows more than this of readable text; a larger size it reports (or one
// set by hand with stty) is taken as this much, rather than as gigabytes of screen.
inline constexpr int kMaxTerminalRows = 1000;
inline constexpr int kMaxTerminalColumns = 1000;

class TerminalSession {
 public:
  // Starts ncursesw on standard input and output, or returns nullptr when the terminal
  // cannot be used (an unknown TERM, or one that cannot place the cursor); the locale
  // is then as it was. A terminal that follows xterm but is not described here gets
  // xterm's description; `unknown_terminal`, where given, says whether TERM named a
  // terminal with no description at all. Where memory for curses' screens at the
  // terminal's size, and for `host_bytes_per_cell` more of every cell, cannot be had, it
  // throws std::bad_alloc.
  static std::unique_ptr<TerminalSession> Open(std::size_t host_bytes_per_cell,
                                               bool* unknown_terminal = nullptr);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  int InputFd() const { return input_fd_; }
  int OutputFd() const { return output_fd_; }
  // A pad to read keys from: reading from it never refreshes anything.
  WINDOW* Keys() const { return keys_; }
  bool Utf8() const { return utf8_; }
  // How long the rest of an escape sequence ncurses did not know may take.
  int SequenceGapMs() const { return sequence_gap_ms_; }

  // Sets the terminal's own title (CP1251 text) where the terminal takes one: it leaves
  // with curses' next update, in the same write.
  void SetTitle(std::string_view cp1251);
  // Sizes curses' screens for a terminal of `rows` x `columns` (within the bounds above).
  // Where memory for them and for `host_bytes_per_cell` more of every cell cannot be had,
  // the old size is kept and false returned: curses would run out midway and leave its
  // windows half resized. Should it fail all the same, the terminal is put back and
  // std::bad_alloc thrown; curses is not to be drawn with again.
  bool Resize(int rows, int columns, std::size_t host_bytes_per_cell);
  // SIGTSTP: puts the terminal back as the shell had it, its title too, stops, and on
  // being continued does as Resume; the host then sets its title again.
  void Suspend();
  // After any stop: the game's modes again, and everything drawn afresh at the next
  // update.
  void Resume();
  // Puts the terminal back as it was, and drops what the mouse still sent; the second
  // call does nothing.
  void Restore();
  bool Restored() const { return restored_; }

 private:
  TerminalSession(SCREEN* screen, const struct termios* saved_settings);
  void ArmCrashRestore(const struct termios* saved_settings);
  void PushTitle();
  void PopTitle();

  SCREEN* screen_;
  WINDOW* keys_ = nullptr;
  int input_fd_;
  int output_fd_;
  bool utf8_ = false;
  bool mouse_ = false;
  TitleStyle title_style_ = TitleStyle::kNone;
  bool title_pushed_ = false;
  bool restored_ = false;
  int sequence_gap_ms_ = 0;
};

}  // namespace kvarbunya
