// Waiting for input without using the processor: input, a signal's wake-up, or a
// timeout, whichever comes first.
#pragma once

namespace kvarbunya::posix {

enum class InputWait {
  kReadable,  // input is there to read
  kHungUp,    // the other end went away or the descriptor broke; what is left may be read
  kWoken,     // a signal set a flag (the wake-up is drained), or the wait was interrupted
  kTimedOut,
  kFailed,  // the wait itself failed: the input cannot be waited on any more
};

// Blocks until `fd` is readable, `wake_fd` is (the signals' wake-up, WakeFd(), unless a
// test has its own; -1 for none), or `timeout_ms` passes (-1: no timeout). A wake-up
// wins over input that is there too, so that a flag is looked at before more input is
// taken; the wake-up is emptied.
InputWait WaitForInput(int fd, int wake_fd, int timeout_ms);

// Reads a non-blocking descriptor empty.
void Drain(int fd);

}  // namespace kvarbunya::posix
