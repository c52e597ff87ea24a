#include "hosts/stream/stream_host.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "console/console_window.h"
#include "console/runtime_error.h"
#include "console/story_text.h"
#include "hosts/posix/signals.h"
#include "hosts/posix/standard_fds.h"
#include "hosts/posix/wait.h"
#include "hosts/posix/write_all.h"

namespace kvarbunya {

namespace {

constexpr unsigned char kBreakByte = CtrlKey('C');
constexpr unsigned char kEndOfTransmission = 4;  // Ctrl+D
constexpr unsigned char kDelete = 127;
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

}  // namespace

std::optional<HostEvent> StreamInputDecoder::Feed(unsigned char byte) {
  char32_t cp = 0;
  switch (utf8_.Feed(byte, cp)) {
    case Utf8Decoder::Status::kNeedMore:
    case Utf8Decoder::Status::kInvalid:
      return std::nullopt;
    case Utf8Decoder::Status::kChar:
      break;
  }
  const bool after_carriage_return = skip_line_feed_;
  skip_line_feed_ = false;
  if (cp == '\n' && after_carriage_return) return std::nullopt;
  if (cp == '\r' || cp == '\n') {
    skip_line_feed_ = cp == '\r';
    return HostEvent::Key(kKeyEnter);
  }
  if (cp == 0) return std::nullopt;  // NUL is no key, as in the terminal console
  if (cp == kBreakByte) return HostEvent::Break();
  if (cp == kEndOfTransmission && from_terminal_) return HostEvent::Close();
  if (cp == kDelete) return HostEvent::Key(kKeyBackspace);
  if (const auto key = UnicodeToCp1251(cp)) return HostEvent::Key(*key);
  return std::nullopt;  // a character CP1251 lacks
}

StreamHost::StreamHost(int input_fd, int output_fd, int error_fd)
    : input_fd_(input_fd),
      output_fd_(output_fd),
      error_fd_(error_fd),
      input_is_terminal_(isatty(input_fd) == 1),
      decoder_(input_is_terminal_) {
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
  if (settings_saved_) {
    posix::DisarmCrashRestore();
    tcsetattr(input_fd_, TCSANOW, &saved_settings_);
  }
}

void StreamHost::LineWritten(std::string_view text) {
  AppendCp1251AsUtf8(pending_output_, text);
  pending_output_ += '\n';
  if (pending_output_.size() >= kFlushThreshold) Flush();
}

// One write for everything printed since the last; the buffer keeps its room for the next.
void StreamHost::Flush() {
  if (output_fd_ < 0) throw WindowClosed{};  // there was no output to begin with
  if (pending_output_.empty()) return;
  const posix::WriteResult result = posix::WriteAll(output_fd_, pending_output_);
  pending_output_.clear();
  Check(result);
}

std::optional<HostEvent> StreamHost::PendingSignal() {
  if (posix::TakeSuspend()) {
    // The terminal as the shell left it while the game is stopped, and raw again after.
    Flush();
    if (settings_saved_) tcsetattr(input_fd_, TCSANOW, &saved_settings_);
    posix::StopHere();
    if (settings_saved_) tcsetattr(input_fd_, TCSANOW, &raw_settings_);
  }
  // Continued after a stop the game did not see coming (SIGSTOP): the shell has put its
  // own modes back meanwhile.
  if (posix::TakeContinue() && settings_saved_) tcsetattr(input_fd_, TCSANOW, &raw_settings_);
  return posix::TakeSignalEvent();
}

std::optional<HostEvent> StreamHost::PollEvent() { return PendingSignal(); }

HostEvent StreamHost::WaitEvent(WaitKind kind) {
  Flush();
  if (kind == WaitKind::kFinished && input_is_terminal_ && !told_how_to_close_) {
    // Someone at a keyboard needs to know how this window closes; a script does not.
    told_how_to_close_ = true;
    try {
      WriteOut(error_fd_, Cp1251ToUtf8("(Игра окончена. Чтобы закрыть окно, нажмите Ctrl+D.)"_line) + "\n");
    } catch (...) {
    }
  }
  for (;;) {
    if (const auto event = PendingSignal()) return *event;
    if (input_ended_) return HostEvent::Close();
    switch (posix::WaitForInput(input_fd_, posix::WakeFd(), -1)) {
      case posix::InputWait::kReadable:
      case posix::InputWait::kHungUp:  // what is left is read; then the end is seen
        break;
      case posix::InputWait::kWoken:
      case posix::InputWait::kTimedOut:
        continue;
      case posix::InputWait::kFailed:
        input_ended_ = true;
        continue;
    }
    unsigned char byte = 0;
    const ssize_t n = read(input_fd_, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // End of input, or input lost: never read again.
      input_ended_ = true;
      continue;
    }
    if (const auto event = decoder_.Feed(byte)) {
      if (event->type == HostEvent::Type::kClose) input_ended_ = true;
      return *event;
    }
  }
}

void StreamHost::ReportError(std::string_view message) {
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
