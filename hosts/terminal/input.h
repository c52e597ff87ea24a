// The terminal console's input wait: keys and mouse reports read from the terminal,
// signals turned into events, and a wait that blocks on the input and the signals'
// wake-up together, without using the processor.
//
// It reads through two calls it is given (in the host, ncurses' get_wch and getmouse),
// so that tests can drive it from a pipe without a terminal.
#pragma once

#include <deque>
#include <functional>
#include <optional>

#include "console/host.h"
#include "hosts/terminal/keys.h"
#include "hosts/terminal/layout.h"

namespace kvarbunya {

// One thing that came from the terminal or a signal.
struct TerminalRead {
  enum class Kind {
    kEvent,       // `event`: a key, the break key, a scroll, a close
    kMouse,       // `mouse`: what it means depends on where things are on the screen
    kResize,      // the terminal changed its size
    kSuspendKey,  // Ctrl+Z: stop the job (posix::SuspendJob), which comes back as kSuspend
    kSuspend,     // SIGTSTP: put the terminal back and stop
    kResume,      // SIGCONT: continued after a stop; the terminal may be anything now
  };
  Kind kind = Kind::kEvent;
  HostEvent event;
  MouseAction mouse;

  static TerminalRead Event(HostEvent event) { return {Kind::kEvent, event, {}}; }
  static TerminalRead Mouse(MouseAction mouse) { return {Kind::kMouse, {}, mouse}; }
  static TerminalRead Resize() { return {Kind::kResize, {}, {}}; }
  static TerminalRead Of(Kind kind) { return {kind, {}, {}}; }
};

class TerminalInputWait {
 public:
  // One get_wch result, without waiting; nullopt when nothing is there to read.
  using ReadKey = std::function<std::optional<TerminalInput>()>;
  // The mouse report ncurses has decoded; nullopt when it is none we use.
  using ReadMouse = std::function<std::optional<MouseAction>()>;

  // `wake_fd` is the signals' wake-up (posix::WakeFd()); `sequence_gap_ms` how long the
  // rest of an escape sequence may take once it has begun.
  TerminalInputWait(int input_fd, int wake_fd, int sequence_gap_ms, TerminalKeyDecoder decoder,
                    ReadKey read_key, ReadMouse read_mouse);

  // What is there already, without blocking: a signal's event first, then input.
  std::optional<TerminalRead> Poll();
  // Blocks until something comes. `idle` runs each time just before the wait sleeps:
  // the moment to bring the terminal up to date.
  TerminalRead Wait(const std::function<void()>& idle);

 private:
  // An event already known: a signal's, or one read ahead; a close once input is lost.
  std::optional<TerminalRead> Next();
  // Reads whatever input is there, without waiting.
  void ReadAvailable();
  void Take(const DecodedInput& decoded);

  int input_fd_;
  int wake_fd_;
  int sequence_gap_ms_;
  TerminalKeyDecoder decoder_;
  ReadKey read_key_;
  ReadMouse read_mouse_;
  std::deque<TerminalRead> pending_;
  int stuck_wakeups_ = 0;
  bool input_lost_ = false;
};

}  // namespace kvarbunya
