#include "hosts/posix/write_all.h"

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "hosts/posix/signals.h"
#include "hosts/posix/wait.h"

namespace kvarbunya::posix {

namespace {

enum class Room { kSome, kEnded, kFailed };

// Waits until `fd` takes more, or a break or close signal has come. Signals are not
// restarted (InstallSignals), so one that comes during a write ends that write early,
// and its flag is looked at here before the next.
Room WaitForRoom(int fd) {
  const int wake_fd = WakeFd();
  for (;;) {
    if (BreakOrClosePending()) return Room::kEnded;
    pollfd fds[2] = {{fd, POLLOUT, 0}, {wake_fd, POLLIN, 0}};
    if (poll(fds, wake_fd >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return Room::kFailed;
    }
    // The host waits on the wake-up too, but looks at the flags before it does: a
    // wake-up taken here is not lost.
    if (wake_fd >= 0 && fds[1].revents != 0) Drain(wake_fd);
    // Room, or a broken output: the next write says which.
    if (fds[0].revents != 0) return BreakOrClosePending() ? Room::kEnded : Room::kSome;
  }
}

}  // namespace

WriteResult WriteAll(int fd, std::string_view data) {
  // Once the output has been found full, each write is at most what a pipe that polls
  // writable takes without blocking, so that no write sleeps past a signal's wake-up.
  bool full = false;
  while (!data.empty()) {
    if (full) {
      switch (WaitForRoom(fd)) {
        case Room::kSome: break;
        case Room::kEnded: return WriteResult::kInterrupted;
        case Room::kFailed: return WriteResult::kFailed;
      }
    }
    const std::size_t size = full ? std::min<std::size_t>(data.size(), PIPE_BUF) : data.size();
    const ssize_t n = write(fd, data.data(), size);
    if (n > 0) {
      data.remove_prefix(std::size_t(n));
      full = std::size_t(n) < size;  // a full output, or a signal that ended the write
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      full = true;
    } else if (n < 0 && errno == EPIPE) {
      return WriteResult::kClosed;
    } else {
      return WriteResult::kFailed;
    }
  }
  return WriteResult::kWritten;
}

}  // namespace kvarbunya::posix
