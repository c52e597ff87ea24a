// The caret's blinking, as a desktop's text caret blinks: on and off every 600 ms (the
// GTK default cycle of 1.2 s), back on with every key and when the window gets the
// focus, and steady after ten seconds without a key, so that a window left waiting
// stops drawing. Pure: the host gives it the time, and waits for events no longer than
// UntilTick() while Ticking().
#pragma once

#include <cstdint>

namespace kvarbunya {

class CaretBlink {
 public:
  static constexpr std::uint32_t kIntervalMs = 600;
  static constexpr std::uint32_t kTimeoutMs = 10000;

  explicit CaretBlink(std::uint32_t now) : since_(now) {}

  // A key, or the focus: the caret shows, and blinks again from now.
  void Restart(std::uint32_t now) {
    shown_ = true;
    since_ = now;
  }
  // One tick of the timer; returns whether the caret changed.
  bool Tick(std::uint32_t now) {
    const bool was = shown_;
    shown_ = Blinking(now) ? !shown_ : true;
    return shown_ != was;
  }
  bool Shown() const { return shown_; }
  // Whether the caret still blinks, so that the timer is needed.
  bool Blinking(std::uint32_t now) const { return now - since_ < kTimeoutMs; }
  // Whether a tick is still to come: while it blinks, and once more after, should the
  // caret be off then, to light it for good.
  bool Ticking(std::uint32_t now) const { return Blinking(now) || !shown_; }
  // Milliseconds to the next tick, from 1 to kIntervalMs: the ticks keep the phase of the
  // last key, every kIntervalMs after it.
  std::uint32_t UntilTick(std::uint32_t now) const { return kIntervalMs - (now - since_) % kIntervalMs; }

 private:
  bool shown_ = true;
  std::uint32_t since_;
};

}  // namespace kvarbunya
