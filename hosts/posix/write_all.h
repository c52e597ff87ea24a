// Writing the whole of a buffer to a descriptor, however many calls it takes.
#pragma once

#include <string_view>

namespace kvarbunya::posix {

enum class WriteResult {
  kWritten,
  kClosed,       // the reader went away (EPIPE)
  kFailed,       // any other failure: a full disk, a broken device...
  kInterrupted,  // the output took no more, and a break or close signal came meanwhile
};

// Writes all of `data`, going on after interrupted and partial writes. An output that
// is full (a reader that does not read, a non-blocking descriptor) is waited on without
// using the processor, together with the signals' wake-up: a break or close signal
// ends the wait (kInterrupted, its flag left for the host to take), any other signal
// only wakes it. What was written stays written; the rest is not. One narrow gap stays:
// a signal that lands in the instant before the first write of a buffer, when that
// write then blocks, is seen only when the write returns or the next signal comes.
WriteResult WriteAll(int fd, std::string_view data);

}  // namespace kvarbunya::posix
