// Writing the whole of a buffer to a descriptor, however many calls it takes.
#pragma once

#include <string_view>

namespace kvarbunya::posix {

enum class WriteResult {
  kWritten,
  kClosed,  // the reader went away (EPIPE)
  kFailed,  // any other failure: a full disk, a broken device...
};

// Writes all of `data`, going on after interrupted and partial writes, and waiting
// (without using the processor) while a non-blocking descriptor is full.
WriteResult WriteAll(int fd, std::string_view data);

}  // namespace kvarbunya::posix
