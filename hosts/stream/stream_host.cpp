#include "hosts/stream/stream_host.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/close_keys.h"
#include "console/console_window.h"
#include "console/cp1251.h"
#include "console/runtime_error.h"
#include "console/story_text.h"
#include "hosts/posix/signals.h"
#include "hosts/posix/standard_fds.h"
#include "hosts/posix/wait.h"
#include "hosts/posix/write_all.h"

namespace kvarbunya {

namespace {

constexpr std::size_t kFlushThreshold = 1 << 14;

// What became of a write: a closed output is the window going away, and so is an output
// that takes nothing more when a break or close signal comes (there is no showing the
// rest of the game on it); any other failure is a run-time error.
void Check(posix::WriteResult result) {
  switch (result) {
    case posix::WriteResult::kWritten: return;
    case posix::WriteResult::kClosed:
    case posix::WriteResult::kInterrupted: throw WindowClosed{};
    case posix::WriteResult::kFailed: throw RunTimeError{kErrorWriteFault, kUnitConsole, kOpWriteLine};
  }
}

// Writes everything or fails.
void WriteOut(int fd, std::string_view data) {
  if (fd < 0) throw WindowClosed{};  // there was no output to begin with
  Check(posix::WriteAll(fd, data));
}

// How long a lone Escape waits for the rest of a key's sequence: as the terminal console
// waits, unless the player has set ESCDELAY.
constexpr int kEscapeDelayMs = 25;

int EscapeDelayMs() {
  const char* setting = std::getenv("ESCDELAY");
  if (setting == nullptr || *setting == '\0') return kEscapeDelayMs;
  char* end = nullptr;
  const long ms = std::strtol(setting, &end, 10);
  if (*end != '\0' || ms < 0 || ms > 10000) return kEscapeDelayMs;
  return static_cast<int>(ms);
}

// How many bytes can be read from `fd` at once without waiting; 0 where it cannot be told.
std::size_t BytesWaiting(int fd) {
  int count = 0;
  if (ioctl(fd, FIONREAD, &count) != 0 || count < 0) return 0;
  return static_cast<std::size_t>(count);
}

}  // namespace

StreamHost::StreamHost(int input_fd, int output_fd, int error_fd)
    : input_fd_(input_fd),
      output_fd_(output_fd),
      error_fd_(error_fd),
      input_is_terminal_(isatty(input_fd) == 1),
      decoder_(input_is_terminal_ ? InputSource::kTerminal : InputSource::kPipe),
      escape_delay_ms_(EscapeDelayMs()) {
  if (input_is_terminal_) {
    // The typed line is echoed where the player sees it: on the output when that is the
    // terminal, on the terminal itself when the output goes elsewhere (`| tee log`).
    if (output_fd_ >= 0 && isatty(output_fd_) == 1) {
      echo_fd_ = output_fd_;
      echo_on_output_ = true;
    } else if (const char* name = ttyname(input_fd_)) {
      echo_fd_ = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
      echo_fd_owned_ = echo_fd_ >= 0;
    }
  }
  if (input_is_terminal_ && tcgetattr(input_fd_, &saved_settings_) == 0) {
    settings_saved_ = true;
    posix::CrashRestore restore;
    restore.settings_fd = input_fd_;
    restore.settings = saved_settings_;
    posix::ArmCrashRestore(restore);
    raw_settings_ = saved_settings_;
    raw_settings_.c_lflag &= ~tcflag_t(ICANON | ECHO | ISIG | IEXTEN);
    raw_settings_.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR);
    raw_settings_.c_cc[VMIN] = 1;
    raw_settings_.c_cc[VTIME] = 0;
    tcsetattr(input_fd_, TCSANOW, &raw_settings_);
  }
}

StreamHost::~StreamHost() {
  try {
    EndEcho(true);  // the shell's prompt starts on a line of its own
  } catch (...) {
  }
  if (echo_fd_owned_) close(echo_fd_);
  if (settings_saved_) {
    posix::DisarmCrashRestore();
    tcsetattr(input_fd_, TCSANOW, &saved_settings_);
  }
}

void StreamHost::LineWritten(const StoryLine& line) {
  const std::string_view text = line.cp1251;
  if (echoing_) {
    // The typed line Enter ended: where it stands echoed on the output, only the line's
    // end is still to come.
    const bool shown = echo_on_output_ && echoed_ == text;
    EndEcho(false);
    if (shown) {
      Pend("\n");
      return;
    }
  }
  if (!line.utf8.empty()) {
    Pend(line.utf8);
  } else {
    converted_.clear();
    AppendCp1251AsUtf8(converted_, text);
    Pend(converted_);
  }
  Pend("\n");
  if (pending_size_ >= kFlushThreshold) Flush();
}

inline void StreamHost::Pend(std::string_view bytes) {
  if (pending_size_ + bytes.size() >= pending_room_) MakeRoom(bytes.size());
  std::memcpy(pending_.get() + pending_size_, bytes.data(), bytes.size());
  pending_size_ += bytes.size();
}

// Room for all that is printed before a flush, so that the buffer does not grow in play.
void StreamHost::MakeRoom(std::size_t more) {
  const std::size_t room = std::max(kFlushThreshold + 1024, 2 * (pending_size_ + more));
  auto larger = std::make_unique_for_overwrite<char[]>(room);
  if (pending_size_ > 0) std::memcpy(larger.get(), pending_.get(), pending_size_);
  pending_ = std::move(larger);
  pending_room_ = room;
}

// One write for everything printed since the last; the buffer keeps its room for the next.
void StreamHost::Flush() {
  if (output_fd_ < 0) throw WindowClosed{};  // there was no output to begin with
  if (pending_size_ == 0) return;
  const posix::WriteResult result =
      posix::WriteAll(output_fd_, std::string_view(pending_.get(), pending_size_));
  pending_size_ = 0;
  Check(result);
}

// Inline: it is looked at after every printed line, and there is seldom anything.
inline std::optional<HostEvent> StreamHost::PendingSignal() {
  const std::sig_atomic_t arrivals = posix::SignalArrivals();
  if (arrivals == signals_taken_) return std::nullopt;
  if (posix::TakeSuspend()) {
    // The terminal as the shell left it while the game is stopped, and raw again after.
    Flush();
    if (settings_saved_) tcsetattr(input_fd_, TCSANOW, &saved_settings_);
    posix::StopHere();
    if (settings_saved_) tcsetattr(input_fd_, TCSANOW, &raw_settings_);
    known_waiting_ = 0;  // the shell may have read the terminal meanwhile
    // The shell has written below what was typed of a line: it is shown again.
    if (echoing_ && !echoed_.empty()) EchoOut(Cp1251ToUtf8(echoed_));
  }
  // Continued after a stop the game did not see coming (SIGSTOP): the shell has put its
  // own modes back meanwhile, and may have read what was waiting.
  if (posix::TakeContinue()) {
    known_waiting_ = 0;
    if (settings_saved_) tcsetattr(input_fd_, TCSANOW, &raw_settings_);
  }
  const std::optional<HostEvent> event = posix::TakeSignalEvent();
  // Every signal counted in `arrivals` has been taken once there is nothing more.
  if (!event) signals_taken_ = arrivals;
  return event;
}

std::optional<HostEvent> StreamHost::PollEvent() { return PendingSignal(); }

HostEvent StreamHost::WaitEvent(WaitKind kind) {
  Flush();
  const bool at_a_keyboard_finished = kind == WaitKind::kFinished && input_is_terminal_;
  if (at_a_keyboard_finished && !told_how_to_close_) {
    // Someone at a keyboard needs to know how to leave; a script does not. What was
    // typed before the game was over was meant for the game, and closes nothing.
    told_how_to_close_ = true;
    tcflush(input_fd_, TCIFLUSH);
    known_waiting_ = 0;
    decoder_ = StreamInputDecoder(InputSource::kTerminal);
    try {
      WriteOut(error_fd_,
               Cp1251ToUtf8("(Игра окончена. Чтобы выйти, нажмите Esc, q, Ctrl+C или Ctrl+D.)"_line) + "\n");
    } catch (...) {
    }
  }
  for (;;) {
    if (const auto event = PendingSignal()) return *event;
    if (input_ended_) return HostEvent::Close();
    if (auto event = ReadEvent()) {
      if (event->type == HostEvent::Type::kClose) input_ended_ = true;
      // At a keyboard the player closes the finished game as any finished window.
      if (at_a_keyboard_finished && ClosesFinishedWindow(*event)) event = HostEvent::Close();
      if (kind == WaitKind::kTypedLine) {
        // A key goes on with the line; anything else (the break key) cuts it short.
        if (event->type == HostEvent::Type::kKey) {
          Echo(*event);
        } else {
          EndEcho(true);
        }
      }
      return *event;
    }
  }
}

std::optional<HostEvent> StreamHost::ReadEvent() {
  if (known_waiting_ == 0) {
    // Nothing is known to be there: wait for it, or, within a key's sequence, for a
    // short while.
    const int timeout_ms = decoder_.InSequence() ? escape_delay_ms_ : -1;
    switch (posix::WaitForInput(input_fd_, posix::WakeFd(), timeout_ms)) {
      case posix::InputWait::kReadable:
      case posix::InputWait::kHungUp:  // what is left is read; then the end is seen
        break;
      case posix::InputWait::kTimedOut: return decoder_.SequenceTimedOut();
      case posix::InputWait::kWoken: return std::nullopt;
      case posix::InputWait::kFailed: input_ended_ = true; return std::nullopt;
    }
    // At least one byte, or the end; the count lets the next keys be read at once.
    known_waiting_ = BytesWaiting(input_fd_);
    if (known_waiting_ == 0) known_waiting_ = 1;
  }
  unsigned char byte = 0;
  const ssize_t n = read(input_fd_, &byte, 1);
  if (n < 0 && errno == EINTR) return std::nullopt;
  if (n <= 0) {
    // End of input, or input lost: never read again.
    known_waiting_ = 0;
    input_ended_ = true;
    return std::nullopt;
  }
  --known_waiting_;
  const std::optional<HostEvent> event = decoder_.Feed(byte);
  // Ctrl+Z at the keyboard: the job stops, and the game with it, as for SIGTSTP.
  if (decoder_.TakeSuspend()) posix::SuspendJob();
  return event;
}

// Mirrors what the window does with a key of a typed line.
void StreamHost::Echo(const HostEvent& key) {
  if (echo_fd_ < 0) return;
  echoing_ = true;
  if (key.key == kKeyBackspace) {
    if (echoed_.empty()) return;
    echoed_.pop_back();
    EchoOut("\b \b");
  } else if (key.key >= 32 && echoed_.size() < ConsoleWindow::kTypedLineLimit) {
    const char character = static_cast<char>(key.key);
    echoed_ += character;
    EchoOut(Cp1251ToUtf8(std::string_view(&character, 1)));
  }
}

void StreamHost::EndEcho(bool move_on) {
  if (!echoing_) return;
  echoing_ = false;
  if (!echo_on_output_) {
    std::string erase;
    for (std::size_t i = 0; i != echoed_.size(); ++i) erase += "\b \b";
    EchoOut(erase);
  } else if (move_on && !echoed_.empty()) {
    EchoOut("\n");
  }
  echoed_.clear();
}

// The echo is the player's comfort: a failure to show it is no failure of the game (a
// failed output is noticed by the next line written to it).
void StreamHost::EchoOut(std::string_view bytes) {
  if (echo_fd_ >= 0 && !bytes.empty()) posix::WriteAll(echo_fd_, bytes);
}

void StreamHost::ReportError(const RunTimeError& error) {
  const std::string message = FormatRunTimeError(error);
  try {
    Flush();
  } catch (...) {
    // The report goes to standard error whatever became of standard output.
  }
  std::string line(message);
  line += '\n';
  posix::WriteAll(error_fd_, line);
}

std::unique_ptr<ConsoleHost> OpenStreamHost() {
  const posix::StandardClosed closed = posix::OpenStandardDescriptors();
  posix::HandleSuspend();  // installs the signals too
  // A closed standard input is /dev/null now: its end comes at once. A closed standard
  // output is a window that has gone: the first line to show ends the game.
  return std::make_unique<StreamHost>(STDIN_FILENO, closed.output ? -1 : STDOUT_FILENO, STDERR_FILENO);
}

}  // namespace kvarbunya
