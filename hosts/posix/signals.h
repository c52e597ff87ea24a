// Signals become window events. The handlers only set a flag and wake whoever waits for
// input; nothing else happens inside a handler, except for the last-resort crash
// handler, which writes bytes prepared in advance to put the terminal back and then
// lets the signal take its course.
//
// The wake-up is a pipe that turns readable when a flag is set. A host that waits in
// poll() waits on it together with its input (WaitForInput in wait.h); a host with an
// event queue of its own has a WakeForwarder (wake_forwarder.h) post an event into it.
#pragma once

#include <termios.h>

#include <array>
#include <csignal>
#include <cstddef>
#include <optional>
#include <string_view>

#include "console/host.h"

namespace kvarbunya::posix {

// Installs the handlers once; every host's factory calls it before it starts anything
// that might install handlers of its own. It first makes sure descriptors 0 to 2 are
// open (OpenStandardDescriptors), before the wake-up pipe takes a descriptor.
// - SIGINT is the break key; SIGTERM and SIGHUP close the window; SIGWINCH resizes it.
// - SIGCONT, after any stop, asks the host to set its modes again and show everything
//   afresh. SIGTSTP stops the process as by default, unless the host takes it itself
//   (HandleSuspend).
// - SIGPIPE and SIGXFSZ are ignored, so that a closed output or a file at its size
//   limit is seen as a failed write.
// - Every other signal whose default ends the process (SIGSEGV, SIGABRT, SIGQUIT,
//   SIGUSR1, SIGALRM, SIGXCPU, the real-time signals...) restores the terminal (see
//   ArmCrashRestore) and ends the program as it would have.
// - std::terminate with nothing thrown while memory has run out (the exception for a
//   failed allocation could not be made) puts the terminal back and ends the program
//   with 203 and one line on standard error; any other std::terminate is as before.
// A signal that was ignored when the game started stays ignored (under nohup, SIGHUP;
// in a shell's background job, SIGINT and SIGQUIT), except for the faults a crash is
// made of, which the kernel delivers anyway.
void InstallSignals();

// For a host that puts the terminal back before it stops: SIGTSTP no longer stops the
// process but sets the flag TakeSuspend returns; the host then calls StopHere. Call it
// where InstallSignals is called (it calls that first), before anything else (ncurses)
// installs a handler of its own.
void HandleSuspend();

// The break or close signal that arrived, as the window's event, one per call, and
// cleared: every host takes them here, so that all take them in one order. The close
// comes first: it ends the program, whatever a break that came with it would have done.
std::optional<HostEvent> TakeSignalEvent();

// Whether a break or close signal has arrived and not been taken yet; clears nothing.
bool BreakOrClosePending();

// How many of the signals that set a flag (break, close, resize, suspend, continue) have
// arrived since the start; a new one always changes it. A host that remembers it knows,
// with one load and no call, that nothing has come since it last took the flags: cheap
// enough to look after every printed line.
namespace internal {
extern volatile std::sig_atomic_t signal_arrivals;
}
inline std::sig_atomic_t SignalArrivals() { return internal::signal_arrivals; }

// Each returns whether its signal arrived since the last call, and clears it.
bool TakeResize();
bool TakeSuspend();
bool TakeContinue();

// Ctrl+Z read as a key from a terminal in raw mode: stops the job as the terminal's own
// suspend character would, with SIGTSTP to the whole process group (the rest of a
// pipeline or a subshell too, or the shell would wait on them). The game takes its own
// as any SIGTSTP; one ignored when the game started is ignored still.
void SuspendJob();

// Stops the process as SIGTSTP does by default, once the host has put the terminal
// back; returns when it is continued (at once, when no shell is there to continue it,
// as the kernel then does not stop it). The host then sets its modes again.
void StopHere();

// The read end of the wake-up pipe: readable whenever a flag has been set; -1 when
// there is none (the signals are not installed, or no pipe could be made).
int WakeFd();

// What the crash handler writes and sets to put the terminal back: bytes for the
// output (leaving the alternate screen, showing the cursor...) and the input's
// settings. Prepared while nothing is going wrong, so that the handler itself only
// makes async-signal-safe calls.
struct CrashRestore {
  int output_fd = -1;  // -1: nothing to write
  std::array<char, 512> bytes = {};
  std::size_t length = 0;
  int settings_fd = -1;  // -1: no settings to put back
  struct termios settings = {};

  // Sets the bytes, cut to what fits.
  void SetBytes(std::string_view text);
};
// What ends the program when its output has stalled for good: a terminal whose output
// nobody takes (its pty full, or stopped) blocks a write without end, and curses, which
// retries a write a signal interrupted, never gives a signal its turn. While a StallWatch
// is on (around every call that may write to such a terminal), a break or close signal
// that comes ends the program kStallBoundMs later unless the call has returned by then;
// so does one that came before, once a close signal has been taken (the program is on
// its way out). That end writes nothing, since nothing can be written: it puts back the
// input's settings armed here (tcsetattr takes no output) and exits with the code set
// last (255 unless SetStallEndCode said otherwise).
inline constexpr int kStallBoundMs = 1000;
struct StallEnd {
  int settings_fd = -1;  // -1: no settings to put back
  struct termios settings = {};
};
void ArmStallEnd(const StallEnd& end);
// The code the program ends with if its output stalls now: 255 during play, the game's
// own code once it is over or behind the error box.
void SetStallEndCode(int code);
class StallWatch {
 public:
  StallWatch();
  ~StallWatch();
  StallWatch(const StallWatch&) = delete;
  StallWatch& operator=(const StallWatch&) = delete;
};

// The restore the crash handler makes from now on; one at a time, the last one wins.
void ArmCrashRestore(const CrashRestore& restore);
// The crash handler restores nothing any more: the host has put the terminal back.
void DisarmCrashRestore();

}  // namespace kvarbunya::posix
