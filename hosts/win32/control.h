// The console's control events as flags with a wake-up: Ctrl+C and Ctrl+Break are the
// break; the console window closed, a logoff or a shutdown is the close. Windows calls
// the handler on a thread of its own; it only sets a flag and the wake-up event, which
// a wait (WaitForMultipleObjects) takes with its input.
//
// After a close Windows ends the process a few seconds later whatever it does: the
// game sees the close, exits 255 and is gone well before. Should it not be, the handler
// ends it with the same code before Windows would.
#pragma once

namespace kvarbunya::win32 {

class ControlEvents {
 public:
  // Installs the handler; there is one ControlEvents at a time.
  ControlEvents();
  ~ControlEvents();
  ControlEvents(const ControlEvents&) = delete;
  ControlEvents& operator=(const ControlEvents&) = delete;

  // The event that is set with every flag (a HANDLE): wait on it beside the input.
  void* WakeHandle() const;
  // Whether the break key was pressed since the last call.
  bool TakeBreak();
  // Whether the window is being closed; stays true.
  bool Closing() const;
};

}  // namespace kvarbunya::win32
