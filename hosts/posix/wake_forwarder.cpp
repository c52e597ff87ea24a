/*
 * A thread sleeps in poll() on the wake-up and on a stop pipe of its own: the first makes it call
 * `post`, a byte from the destructor on the second makes it return.
 */
#include "hosts/posix/wake_forwarder.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "hosts/posix/wait.h"

namespace kvarbunya::posix {

WakeForwarder::WakeForwarder(int wake_fd, std::function<void()> post)
    : wake_fd_(wake_fd), post_(std::move(post)) {
  if (wake_fd_ < 0 || pipe(stop_pipe_) != 0) return;
  for (const int fd : stop_pipe_) fcntl(fd, F_SETFD, FD_CLOEXEC);
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread: signals still set their flags, and the host looks at them itself.
  }
}

WakeForwarder::~WakeForwarder() {
  if (thread_.joinable()) {
    const char byte = 1;
    while (write(stop_pipe_[1], &byte, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  // Closed only after the join, since the thread polls the read end; `wake_fd_` stays open for its
  // owner.
  for (const int fd : stop_pipe_) {
    if (fd >= 0) close(fd);
  }
}

void WakeForwarder::Run() {
  for (;;) {
    pollfd fds[2] = {{stop_pipe_[0], POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents != 0) return;
    // Such a descriptor would make every poll() return at once.
    if ((fds[1].revents & (POLLERR | POLLNVAL)) != 0) return;
    if (fds[1].revents != 0) {
      // Drained before posting: a signal during `post_` makes the pipe readable again and is
      // posted in turn.
      Drain(wake_fd_);
      post_();
    }
  }
}

}  // namespace kvarbunya::posix
