#include "hosts/posix/write_all.h"

#include <poll.h>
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
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A non-blocking output that is full: wait until it takes more. Whatever ends
      // the wait (the reader gone, an error) the next write says.
      pollfd writable = {fd, POLLOUT, 0};
      if (poll(&writable, 1, -1) < 0 && errno != EINTR) return WriteResult::kFailed;
    } else if (n < 0 && errno == EPIPE) {
      return WriteResult::kClosed;
    } else {
      return WriteResult::kFailed;
    }
  }
  return WriteResult::kWritten;
}

}  // namespace kvarbunya::posix
