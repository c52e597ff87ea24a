/*
 * Turns one poll() over the input and an optional wake-up descriptor into a single InputWait
 * answer.
 */
#include "hosts/posix/wait.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kvarbunya::posix {

InputWait WaitForInput(int fd, int wake_fd, int timeout_ms) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  const nfds_t count = wake_fd >= 0 ? 2 : 1;
  const int ready = poll(fds, count, timeout_ms);
  if (ready < 0) return errno == EINTR || errno == EAGAIN ? InputWait::kWoken : InputWait::kFailed;
  if (ready == 0) return InputWait::kTimedOut;
  if (count == 2 && fds[1].revents != 0) {
    Drain(wake_fd);
    return InputWait::kWoken;
  }
  if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return InputWait::kHungUp;
  return InputWait::kReadable;
}

void Drain(int fd) {
  char buffer[64];
  // Ends at a read of 0 or an error; on an empty non-blocking descriptor that is EAGAIN, where a
  // blocking one would sleep here.
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace kvarbunya::posix
