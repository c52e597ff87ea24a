#include "hosts/posix/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace kvarbunya::posix {

namespace {

volatile std::sig_atomic_t break_flag = 0;
volatile std::sig_atomic_t close_flag = 0;
volatile std::sig_atomic_t resize_flag = 0;
int wake_pipe[2] = {-1, -1};

// The armed restore: written only while `crash_armed` is false, read only by the crash
// handler once it has taken `crash_armed`.
CrashRestore crash_restore;
std::atomic<bool> crash_armed{false};

void Wake() {
  if (wake_pipe[1] < 0) return;
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const auto n = write(wake_pipe[1], &byte, 1);
  errno = saved;
}

extern "C" void OnFlagSignal(int sig) {
  if (sig == SIGINT) break_flag = 1;
  if (sig == SIGTERM || sig == SIGHUP) close_flag = 1;
  if (sig == SIGWINCH) resize_flag = 1;
  Wake();
}

extern "C" void OnCrashSignal(int sig) {
  if (crash_armed.exchange(false)) {
    const char* data = crash_restore.bytes.data();
    std::size_t left = crash_restore.length;
    for (int tries = 0; crash_restore.output_fd >= 0 && left > 0 && tries < 8; ++tries) {
      const ssize_t n = write(crash_restore.output_fd, data, left);
      if (n > 0) {
        data += n;
        left -= std::size_t(n);
      }
    }
    if (crash_restore.settings_fd >= 0) tcsetattr(crash_restore.settings_fd, TCSANOW, &crash_restore.settings);
  }
  // SA_RESETHAND has put the default action back: let the signal end the process.
  raise(sig);
}

void Handle(int sig, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

bool Take(volatile std::sig_atomic_t& flag) {
  if (!flag) return false;
  flag = 0;
  return true;
}

}  // namespace

void CrashRestore::SetBytes(std::string_view text) {
  length = std::min(text.size(), bytes.size());
  std::memcpy(bytes.data(), text.data(), length);
}

void InstallSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  if (pipe(wake_pipe) == 0) {
    for (const int fd : wake_pipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  } else {
    wake_pipe[0] = wake_pipe[1] = -1;
  }
  // No SA_RESTART: a blocking call returns with EINTR and the flag is looked at.
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGWINCH}) Handle(sig, OnFlagSignal, 0);
  Handle(SIGPIPE, SIG_IGN, 0);
  for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    Handle(sig, OnCrashSignal, SA_RESETHAND | SA_NODEFER);
  }
}

bool TakeBreak() { return Take(break_flag); }
bool TakeClose() { return Take(close_flag); }
bool TakeResize() { return Take(resize_flag); }

int WakeFd() { return wake_pipe[0]; }


void ArmCrashRestore(const CrashRestore& restore) {
  crash_armed.store(false);
  crash_restore = restore;
  crash_armed.store(true);
}

void DisarmCrashRestore() { crash_armed.store(false); }

}  // namespace kvarbunya::posix
