// For a host that waits in an event queue of its own (SDL's, say) rather than in poll():
// a thread that sleeps on the signals' wake-up and, each time a signal wakes it, calls
// `post`, which puts an event into that queue. A signal handler cannot post such an
// event itself: posting is not async-signal-safe. The host then takes the flags
// (TakeSignalEvent, TakeResize) when it sees the posted event.
#pragma once

#include <functional>
#include <thread>

namespace kvarbunya::posix {

class WakeForwarder {
 public:
  // Starts forwarding from `wake_fd` (WakeFd(), unless a test has its own pipe).
  // `post` runs on the forwarder's thread.
  WakeForwarder(int wake_fd, std::function<void()> post);
  // Stops the thread and waits for it.
  ~WakeForwarder();
  WakeForwarder(const WakeForwarder&) = delete;
  WakeForwarder& operator=(const WakeForwarder&) = delete;

  // Whether the thread runs; where it could not start (no threads left to a process, or
  // no memory for its stack), nothing posts, and the host looks at the flags itself.
  bool Running() const { return thread_.joinable(); }

 private:
  void Run();

  int wake_fd_;
  std::function<void()> post_;
  int stop_pipe_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace kvarbunya::posix
