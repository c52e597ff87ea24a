// The part of a test host that takes the window's frames as the terminal console does:
// the last frame, what the frames moved the view since the last picture, and the view's
// size told to the window once, as the terminal tells it. Tests that paint the frames
// derive from it and answer the waits their own way.
#pragma once

#include <optional>

#include "console/host.h"
#include "console/runtime_error.h"
#include "console/story_text.h"
#include "hosts/terminal/layout.h"
#include "hosts/terminal/picture.h"

namespace kvarbunya::test_support {

class TerminalFramesHost : public ConsoleHost {
 public:
  explicit TerminalFramesHost(FrameLayout layout) : layout_(layout) {}

  void LineWritten(const StoryLine&) override {}
  void Present(const Frame& frame, const FrameChange& change) override {
    frame_ = &frame;
    moved_.Add(change);
  }
  std::optional<HostEvent> PollEvent() override {
    if (told_size_) return std::nullopt;
    told_size_ = true;  // the window learns how much of it shows, as from the terminal
    return HostEvent::Resize(layout_.view_rows, layout_.view_columns);
  }
  void ReportError(const RunTimeError&) override {}

 protected:
  // The frame to paint; none before the window is there.
  const Frame* ShownFrame() const { return window() != nullptr ? frame_ : nullptr; }
  const FrameLayout& Layout() const { return layout_; }
  // What the frames moved the view since this was last asked.
  ViewChange TakeMoves() { return moved_.Take(); }

 private:
  FrameLayout layout_;
  const Frame* frame_ = nullptr;
  ViewMove moved_;
  bool told_size_ = false;
};

}  // namespace kvarbunya::test_support
