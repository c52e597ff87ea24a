// Signals become window events. The handlers only set a flag and wake the host that is
// waiting for input, through a pipe it polls together with its input; nothing else
// happens inside a handler, except for the last-resort crash handler, which puts the
// terminal back and lets the signal take its course.
#pragma once

namespace kvarbunya::signals {

// Installs the handlers once: SIGINT is the break key; SIGTERM and SIGHUP close the
// window; SIGWINCH resizes it; SIGPIPE is ignored, so that a closed output is seen as
// a failed write. Install before any terminal library starts, so that its own
// handlers never end the program.
void Install();

// The read end of the wake-up pipe: readable whenever a flag has been set.
int WakeFd();
// Empties the wake-up pipe.
void DrainWake();

// Each returns whether its signal arrived since the last call, and clears it.
bool TakeBreak();
bool TakeClose();
bool TakeResize();

// A routine that puts the terminal back as it was; the crash handler calls it before
// re-raising. It must only make async-signal-safe calls. nullptr clears it.
using Restore = void (*)();
void SetCrashRestore(Restore restore);

}  // namespace kvarbunya::signals
