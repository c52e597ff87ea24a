#include "hosts/posix/standard_fds.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kvarbunya::posix {

namespace {

bool IsClosed(int fd) { return fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

// Opens /dev/null as `fd`: the lowest free number, which is `fd` itself as long as the
// ones below it are open, which they are, being checked first.
void OpenNull(int fd) {
  const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  if (opened >= 0 && opened != fd) {
    dup2(opened, fd);
    close(opened);
  }
}

StandardClosed CheckAndOpen() {
  StandardClosed closed;
  bool* flags[] = {&closed.input, &closed.output, &closed.error};
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (!IsClosed(fd)) continue;
    *flags[fd] = true;
    OpenNull(fd);
  }
  return closed;
}

}  // namespace

StandardClosed OpenStandardDescriptors() {
  static const StandardClosed closed = CheckAndOpen();
  return closed;
}

}  // namespace kvarbunya::posix
