#include "hosts/posix/signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "console/runtime_error.h"
#include "hosts/posix/standard_fds.h"

namespace kvarbunya::posix {

namespace internal {
volatile std::sig_atomic_t signal_arrivals = 0;
}

namespace {

volatile std::sig_atomic_t break_flag = 0;
volatile std::sig_atomic_t close_flag = 0;
volatile std::sig_atomic_t resize_flag = 0;
volatile std::sig_atomic_t suspend_flag = 0;
volatile std::sig_atomic_t continue_flag = 0;
int wake_pipe[2] = {-1, -1};

// The end of a stalled output: how many StallWatches are on, whether its timer runs,
// whether a close signal has been taken, and what it puts back and exits with.
volatile std::sig_atomic_t stall_watches = 0;
volatile std::sig_atomic_t stall_timer_running = 0;
volatile std::sig_atomic_t close_taken = 0;
volatile std::sig_atomic_t stall_end_code = 255;
StallEnd stall_end;
// SIGALRM is the stall's timer; one sent by anyone else, where it was ignored when the
// game started, is ignored still.
bool alarm_ignored_from_start = false;

// Starts the stall's timer, once; async-signal-safe.
void StartStallTimer() {
  if (stall_timer_running) return;
  stall_timer_running = 1;
  itimerval once = {};
  once.it_value.tv_sec = kStallBoundMs / 1000;
  once.it_value.tv_usec = (kStallBoundMs % 1000) * 1000;
  setitimer(ITIMER_REAL, &once, nullptr);
}

void StopStallTimer() {
  if (!stall_timer_running) return;
  const itimerval off = {};
  setitimer(ITIMER_REAL, &off, nullptr);  // a tick already pending is taken here, as still on time
  stall_timer_running = 0;
}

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
  if (sig == SIGTSTP) suspend_flag = 1;
  if (sig == SIGCONT) continue_flag = 1;
  // Inside a call that may never return: the signal is given a bounded while to be seen.
  if ((sig == SIGINT || sig == SIGTERM || sig == SIGHUP) && stall_watches > 0) StartStallTimer();
  // After the flag, so that whoever sees the count change finds the flag set. A handler
  // that interrupts this one between the load and the store loses one count, never the
  // change. Counted unsigned: past the largest count it goes round, never overflows.
  internal::signal_arrivals =
      static_cast<std::sig_atomic_t>(static_cast<unsigned>(internal::signal_arrivals) + 1u);
  Wake();
}

// Puts the terminal back with the armed restore, once; async-signal-safe.
void RestoreAsArmed() {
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
    if (crash_restore.settings_fd >= 0)
      tcsetattr(crash_restore.settings_fd, TCSANOW, &crash_restore.settings);
  }
}

extern "C" void OnCrashSignal(int sig) {
  RestoreAsArmed();
  // SA_RESETHAND has put the default action back: let the signal end the process.
  raise(sig);
}

// The stall's timer ran out with the call still stuck: the end that takes no output.
// Any other SIGALRM is a fatal signal as the others are.
extern "C" void OnAlarm(int sig) {
  if (stall_timer_running && stall_watches > 0) {
    if (stall_end.settings_fd >= 0) tcsetattr(stall_end.settings_fd, TCSANOW, &stall_end.settings);
    _exit(stall_end_code);
  }
  if (alarm_ignored_from_start) return;
  struct sigaction by_default = {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  sigaction(sig, &by_default, nullptr);
  OnCrashSignal(sig);
}

void Handle(int sig, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

// Whoever started the game chose to ignore `sig` (nohup, a shell's background job): it
// stays ignored.
bool IgnoredFromTheStart(int sig) {
  struct sigaction current = {};
  return sigaction(sig, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_IGN;
}

void HandleUnlessIgnored(int sig, void (*handler)(int), int flags) {
  if (!IgnoredFromTheStart(sig)) Handle(sig, handler, flags);
}

// The faults a crash is made of: the kernel delivers them whatever their disposition.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Every other signal whose default ends the process and that means nothing to the game.
// Each still ends it, as by default, once the terminal is put back: SIGQUIT too, which
// asks for a core dump to look at rather than for the window to close (and never comes
// from the keyboard, which is raw).
// (SIGALRM is one too, with a handler of its own: it is the stall's timer as well.)
constexpr int kOtherFatalSignals[] = {
    SIGQUIT,   SIGTRAP, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGIO
    SIGIO,
#endif
};

std::terminate_handler terminate_as_before = nullptr;

bool NoMemoryLeft() {
  void* some = std::malloc(256);
  std::free(some);
  return some == nullptr;
}

// The program ends through std::terminate with nothing thrown: where memory has run out,
// that is the C++ run-time failing to make even the exception for a failed allocation,
// and the game ends as for no memory, with the terminal put back and one line of its
// own. Anything else ends as it did before (a message, and SIGABRT).
[[noreturn]] void OnTerminate() {
  if (!std::current_exception() && NoMemoryLeft()) {
    RestoreAsArmed();
    static constexpr char kLine[] = "Runtime error 203: памяти не хватило даже на сообщение об ошибке.\n";
    [[maybe_unused]] const auto n = write(STDERR_FILENO, kLine, sizeof kLine - 1);
    _exit(kErrorOutOfMemory);
  }
  if (terminate_as_before != nullptr) terminate_as_before();
  std::abort();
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
  OpenStandardDescriptors();  // before the pipe takes a number of theirs
  if (pipe(wake_pipe) == 0) {
    for (const int fd : wake_pipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  } else {
    wake_pipe[0] = wake_pipe[1] = -1;
  }
  // No SA_RESTART: a blocking call returns with EINTR and the flag is looked at.
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) HandleUnlessIgnored(sig, OnFlagSignal, 0);
  // These two are notices only, whatever their disposition: the process is resized or
  // continued all the same.
  for (const int sig : {SIGWINCH, SIGCONT}) Handle(sig, OnFlagSignal, 0);
  // A closed output and a file grown to its size limit are failed writes, seen where
  // the write is made.
  Handle(SIGPIPE, SIG_IGN, 0);
  Handle(SIGXFSZ, SIG_IGN, 0);
  for (const int sig : kCrashSignals) Handle(sig, OnCrashSignal, SA_RESETHAND | SA_NODEFER);
  for (const int sig : kOtherFatalSignals) HandleUnlessIgnored(sig, OnCrashSignal, SA_RESETHAND | SA_NODEFER);
  alarm_ignored_from_start = IgnoredFromTheStart(SIGALRM);
  Handle(SIGALRM, OnAlarm, SA_NODEFER);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
    HandleUnlessIgnored(sig, OnCrashSignal, SA_RESETHAND | SA_NODEFER);
  terminate_as_before = std::set_terminate(OnTerminate);
}

void HandleSuspend() {
  InstallSignals();
  HandleUnlessIgnored(SIGTSTP, OnFlagSignal, 0);
}

std::optional<HostEvent> TakeSignalEvent() {
  if (Take(close_flag)) {
    close_taken = 1;
    return HostEvent::Close();
  }
  if (Take(break_flag)) return HostEvent::Break();
  return std::nullopt;
}

bool BreakOrClosePending() { return break_flag != 0 || close_flag != 0; }

bool TakeResize() { return Take(resize_flag); }
bool TakeSuspend() { return Take(suspend_flag); }
bool TakeContinue() { return Take(continue_flag); }

void StopHere() {
  struct sigaction by_default = {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  struct sigaction ours = {};
  sigaction(SIGTSTP, &by_default, &ours);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);  // stops here, unless no shell is there to continue the game
  sigaction(SIGTSTP, &ours, nullptr);
  TakeContinue();  // the continue that ended this stop: the caller sets its modes anyway
}

void SuspendJob() { kill(0, SIGTSTP); }

int WakeFd() { return wake_pipe[0]; }

void ArmStallEnd(const StallEnd& end) {
  if (stall_watches > 0) return;  // read by the timer's handler only while a watch is on
  stall_end = end;
}

void SetStallEndCode(int code) { stall_end_code = code; }

StallWatch::StallWatch() {
  stall_watches = stall_watches + 1;
  // On its way out after a close signal, or with one not seen yet: bounded from now.
  if (close_taken || BreakOrClosePending()) StartStallTimer();
}

StallWatch::~StallWatch() {
  if (stall_watches == 1) StopStallTimer();
  stall_watches = stall_watches - 1;
}

void ArmCrashRestore(const CrashRestore& restore) {
  crash_armed.store(false);
  crash_restore = restore;
  crash_armed.store(true);
}

void DisarmCrashRestore() { crash_armed.store(false); }

}  // namespace kvarbunya::posix
