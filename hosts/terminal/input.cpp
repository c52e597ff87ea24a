#include "hosts/terminal/input.h"

#include <sys/ioctl.h>

#include "hosts/posix/signals.h"
#include "hosts/posix/wait.h"

namespace kvarbunya {

namespace {

// Input read ahead of the window is held here; past this much, it waits in the terminal
// until the window has taken some.
constexpr std::size_t kPendingLimit = 128;
// Wake-ups in a row that said input was there and then read none of it, before the
// input is taken for lost rather than read again and again.
constexpr int kStuckWakeupLimit = 100;

}  // namespace

TerminalInputWait::TerminalInputWait(int input_fd, int wake_fd, int sequence_gap_ms,
                                     TerminalKeyDecoder decoder, ReadKey read_key, ReadMouse read_mouse)
    : input_fd_(input_fd),
      wake_fd_(wake_fd),
      sequence_gap_ms_(sequence_gap_ms),
      decoder_(std::move(decoder)),
      read_key_(std::move(read_key)),
      read_mouse_(std::move(read_mouse)) {}

std::optional<TerminalRead> TerminalInputWait::Next() {
  if (posix::TakeSuspend()) return TerminalRead::Of(TerminalRead::Kind::kSuspend);
  if (posix::TakeContinue()) return TerminalRead::Of(TerminalRead::Kind::kResume);
  if (const auto event = posix::TakeSignalEvent()) return TerminalRead::Event(*event);
  if (posix::TakeResize()) return TerminalRead::Resize();
  if (!pending_.empty()) {
    const TerminalRead read = pending_.front();
    pending_.pop_front();
    return read;
  }
  if (input_lost_) return TerminalRead::Event(HostEvent::Close());
  return std::nullopt;
}

void TerminalInputWait::ReadAvailable() {
  if (input_lost_) return;
  while (pending_.size() < kPendingLimit) {
    const std::optional<TerminalInput> input = read_key_();
    if (!input) {
      // An Escape with nothing after it is the Escape key.
      if (decoder_.NextWait() == TerminalKeyDecoder::Wait::kNoWait) Take(decoder_.Expire());
      return;
    }
    Take(decoder_.Feed(*input));
  }
}

void TerminalInputWait::Take(const DecodedInput& decoded) {
  switch (decoded.kind) {
    case DecodedInput::Kind::kNothing: break;
    case DecodedInput::Kind::kEvent: pending_.push_back(TerminalRead::Event(decoded.event)); break;
    case DecodedInput::Kind::kMouse:
      // ncurses keeps one report: ask it now, before another comes.
      if (const auto mouse = read_mouse_()) pending_.push_back(TerminalRead::Mouse(*mouse));
      break;
    case DecodedInput::Kind::kResize: pending_.push_back(TerminalRead::Resize()); break;
    case DecodedInput::Kind::kSuspend:
      pending_.push_back(TerminalRead::Of(TerminalRead::Kind::kSuspendKey));
      break;
  }
}

std::optional<TerminalRead> TerminalInputWait::Poll() {
  if (auto read = Next()) return read;
  ReadAvailable();
  return Next();
}

TerminalRead TerminalInputWait::Wait(const std::function<void()>& idle) {
  for (;;) {
    if (auto read = Next()) return *read;
    ReadAvailable();
    if (!pending_.empty()) continue;
    idle();
    const bool in_sequence = decoder_.NextWait() == TerminalKeyDecoder::Wait::kShortly;
    switch (posix::WaitForInput(input_fd_, wake_fd_, in_sequence ? sequence_gap_ms_ : -1)) {
      case posix::InputWait::kTimedOut:  // the rest of the sequence never came
        Take(decoder_.Expire());
        break;
      case posix::InputWait::kWoken: break;
      case posix::InputWait::kHungUp:  // the terminal went away, after what it had sent
        ReadAvailable();
        input_lost_ = true;
        break;
      case posix::InputWait::kFailed: input_lost_ = true; break;
      case posix::InputWait::kReadable: {
        // Readable with nothing to read is the end of input: never read it again.
        int available = 0;
        if (ioctl(input_fd_, FIONREAD, &available) == 0 && available == 0) {
          input_lost_ = true;
          break;
        }
        const std::size_t before = pending_.size();
        ReadAvailable();
        int left = 0;
        const bool read_some =
            ioctl(input_fd_, FIONREAD, &left) != 0 || left < available || pending_.size() != before;
        stuck_wakeups_ = read_some ? 0 : stuck_wakeups_ + 1;
        if (stuck_wakeups_ > kStuckWakeupLimit) input_lost_ = true;
        break;
      }
    }
  }
}

}  // namespace kvarbunya
