/*
 * Runs the console over plain file descriptors: finished lines go out as UTF-8, and input bytes
 * come back as events. LineWritten collects text and WaitEvent flushes it before it blocks, so a
 * prompt is out before its answer is awaited. Input passes byte by byte through
 * StreamInputDecoder. On a terminal the constructor turns off line editing and echo, and the old
 * settings return through the destructor or the crash routine.
 */
#include "shell/console/stream_host.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "shell/console/console_window.h"
#include "shell/console/signals.h"
#include "shell/runtime_error.h"
#include "shell/story_text.h"

namespace kvarbunya {

namespace {

constexpr unsigned char kBreakByte = 3;
constexpr unsigned char kEndOfTransmission = 4;  // Ctrl+D
constexpr unsigned char kDelete = 127;
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kKeyEnter = 13;
constexpr std::size_t kFlushThreshold = 1 << 14;

// The terminal settings of standard input, kept to be put back on every way out.
struct termios saved_input_settings;
int saved_input_fd = -1;

void RestoreInputSettings() {
  if (saved_input_fd >= 0) tcsetattr(saved_input_fd, TCSANOW, &saved_input_settings);
}

// Writes everything or fails: a closed output is the window going away; any other
// failure is a run-time error.
void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(std::size_t(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EPIPE) {
      throw WindowClosed{};
    } else {
      // A write of zero bytes lands here too, so the loop cannot spin on it.
      throw RunTimeError{kErrorWriteFault, kUnitConsole, kOpWriteLine};
    }
  }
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
  // CR LF gives one Enter: of bytes 13, 10 the first returns the key and sets the flag, and the
  // second is dropped. Bytes 10, 10 give two.
  const bool after_carriage_return = skip_line_feed_;
  skip_line_feed_ = false;
  if (cp == '\n' && after_carriage_return) return std::nullopt;
  if (cp == '\r' || cp == '\n') {
    skip_line_feed_ = cp == '\r';
    return HostEvent::Key(kKeyEnter);
  }
  if (cp == kBreakByte) return HostEvent::Break();
  // From a pipe or a file this byte does not close the window; it goes on to the CP1251 conversion
  // below.
  if (cp == kEndOfTransmission && from_terminal_) return HostEvent::Close();
  if (cp == kDelete) return HostEvent::Key(kBackspace);
  if (const auto key = UnicodeToCp1251(cp)) return HostEvent::Key(*key);
  return std::nullopt;  // a character CP1251 lacks
}

StreamHost::StreamHost(int input_fd, int output_fd, int error_fd)
    : input_fd_(input_fd),
      output_fd_(output_fd),
      error_fd_(error_fd),
      input_is_terminal_(isatty(input_fd) == 1),
      decoder_(input_is_terminal_) {
  if (input_is_terminal_ && tcgetattr(input_fd_, &saved_input_settings) == 0) {
    saved_input_fd = input_fd_;
    signals::SetCrashRestore(RestoreInputSettings);
    // The original settings are stored and the crash routine is registered before anything
    // changes. With ISIG off Ctrl+C arrives as byte 3, and with ICRNL off Enter arrives as 13.
    struct termios raw = saved_input_settings;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(input_fd_, TCSANOW, &raw);
  }
}

StreamHost::~StreamHost() {
  if (saved_input_fd == input_fd_) {
    signals::SetCrashRestore(nullptr);
    RestoreInputSettings();
    saved_input_fd = -1;
  }
}

void StreamHost::LineWritten(std::string_view text) {
  pending_output_ += Cp1251ToUtf8(text);
  pending_output_ += '\n';
  if (pending_output_.size() >= kFlushThreshold) Flush();
}

void StreamHost::Flush() {
  std::string data;
  // Emptied before writing, so if WriteAll throws, a later flush, such as the one in ReportError,
  // does not send the same text again.
  data.swap(pending_output_);
  WriteAll(output_fd_, data);
}

std::optional<HostEvent> StreamHost::PendingSignal() {
  if (signals::TakeClose()) return HostEvent::Close();
  if (signals::TakeBreak()) return HostEvent::Break();
  return std::nullopt;
}

// Looks at signals alone; typed keys stay unread until WaitEvent.
std::optional<HostEvent> StreamHost::PollEvent() { return PendingSignal(); }

HostEvent StreamHost::WaitEvent(WaitKind kind) {
  Flush();
  if (kind == WaitKind::kFinished && input_is_terminal_ && !told_how_to_close_) {
    // Someone at a keyboard needs to know how this window closes; a script does not.
    told_how_to_close_ = true;
    try {
      WriteAll(error_fd_, Cp1251ToUtf8("(Игра окончена. Чтобы закрыть окно, нажмите Ctrl+D.)"_line) + "\n");
    } catch (...) {
    }
  }
  for (;;) {
    if (const auto event = PendingSignal()) return *event;
    if (input_ended_) return HostEvent::Close();
    pollfd fds[2] = {{input_fd_, POLLIN, 0}, {signals::WakeFd(), POLLIN, 0}};
    // Without a wake pipe one descriptor is polled, and fds[1].revents keeps its initial 0.
    const int ready = poll(fds, signals::WakeFd() >= 0 ? 2 : 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      input_ended_ = true;
      continue;
    }
    // Drained before the flags are looked at again at the top of the loop: a signal that comes in
    // between writes a fresh byte, so its wake-up is not lost.
    if (fds[1].revents != 0) signals::DrainWake();
    if (fds[0].revents == 0) continue;
    unsigned char byte = 0;
    const ssize_t n = read(input_fd_, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // End of input, or input lost: never read again.
      input_ended_ = true;
      continue;
    }
    if (const auto event = decoder_.Feed(byte)) {
      // After Ctrl+D later waits return Close without reading again.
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
  try {
    WriteAll(error_fd_, line);
  } catch (...) {
  }
}

}  // namespace kvarbunya
