#include "hosts/posix/write_all.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace kvarbunya::posix {

WriteResult WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(std::size_t(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EPIPE) {
      return WriteResult::kClosed;
    } else {
      return WriteResult::kFailed;
    }
  }
  return WriteResult::kWritten;
}

}  // namespace kvarbunya::posix
