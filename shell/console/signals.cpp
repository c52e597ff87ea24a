/*
 * Turns signals into flags that ordinary code reads later, with a pipe to wake a host blocked in
 * poll. OnFlagSignal sets its flag first and then writes a byte, so a host that wakes finds the
 * flag set; the Take functions test and clear it.
 */
#include "shell/console/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace kvarbunya::signals {

namespace {

volatile std::sig_atomic_t break_flag = 0;
volatile std::sig_atomic_t close_flag = 0;
volatile std::sig_atomic_t resize_flag = 0;
int wake_pipe[2] = {-1, -1};
std::atomic<Restore> crash_restore{nullptr};

void Wake() {
  // write may change errno under the code that was interrupted, so the old value is put back. If
  // the pipe is full the write fails, but then a wake-up is already waiting in it.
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
  // exchange empties the slot first, so a second crash inside the restore routine does not run it
  // again.
  if (const Restore restore = crash_restore.exchange(nullptr)) restore();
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

void Install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  if (pipe(wake_pipe) == 0) {
    for (const int fd : wake_pipe) {
      // Non-blocking at both ends: a full pipe cannot hang a handler, and DrainWake stops at an
      // empty one.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  // No SA_RESTART: a blocking call returns with EINTR and the flag is looked at.
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGWINCH}) Handle(sig, OnFlagSignal, 0);
  Handle(SIGPIPE, SIG_IGN, 0);
  for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    // SA_NODEFER leaves the signal unblocked in the handler, so raise takes effect there.
    Handle(sig, OnCrashSignal, SA_RESETHAND | SA_NODEFER);
  }
}

int WakeFd() { return wake_pipe[0]; }

void DrainWake() {
  char buffer[64];
  while (read(wake_pipe[0], buffer, sizeof buffer) > 0) {
  }
}

bool TakeBreak() { return Take(break_flag); }
bool TakeClose() { return Take(close_flag); }
bool TakeResize() { return Take(resize_flag); }

void SetCrashRestore(Restore restore) { crash_restore.store(restore); }

}  // namespace kvarbunya::signals
