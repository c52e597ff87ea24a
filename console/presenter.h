// The presentation of the console window: from the window and a host's size in cells,
// the frame to show (frame.h). It keeps the view of flowed text from one frame to the
// next by the window's own view rule: a printed line, a typed character and the start
// of a wait scroll it by the least that shows the cursor; scroll commands only scroll;
// a view scrolled back stays on its text while the buffer scrolls under it. Where the
// host is as wide as the buffer, the view is the window's own. Pure: no host, no I/O.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/frame.h"

namespace kvarbunya {

class ConsoleWindow;

class Presenter {
 public:
  // The host's size in cells; before any, the buffer's.
  void Resize(int rows, int columns);
  // The next frame scrolls by the least that shows the cursor.
  void FollowCursor() { follow_ = true; }
  // Whether scroll commands move this presenter's own view rather than the window's.
  bool Flowed() const { return columns_ < kBufferColumns; }
  // A scroll command, for a flowed view. `shown`: the window is as the last frame made
  // showed it (a wait's), so that frame's rows are the text to scroll in.
  void Scroll(ScrollCommand command, const ConsoleWindow& window, bool shown);

  // The frame for the window as it is now, and what changed since the last one made.
  // Both stay valid until the next call.
  const Frame& Make(const ConsoleWindow& window, FrameState state);
  const FrameChange& Change() const { return change_; }
  // The last frame made (an empty one before the first).
  const Frame& Last() const { return frame_; }

 private:
  static constexpr int kBufferColumns = 117;
  static constexpr std::size_t kTitleRoom = 64;
  static constexpr std::size_t kChoiceRoom = 16;

  static void Reserve(Frame& frame);
  // Lays out the text, flowed or as the buffer has it, and the cursor in it.
  void LayOut(const ConsoleWindow& window, Frame& frame) const;
  // The view's top row in `frame`'s text, by the rule above; moves the anchor there.
  int PlaceView(const Frame& frame);
  void StandAt(const Frame& frame, int top);
  void FindChoices(const ConsoleWindow& window, Frame& frame) const;
  void Compare(const Frame& before, const Frame& now);

  int rows_ = 40;
  int columns_ = kBufferColumns;
  bool resized_ = true;
  bool follow_ = true;
  // Where the flowed view's top row starts in the buffer.
  std::uint64_t anchor_line_ = 0;
  int anchor_column_ = 0;
  bool anchored_ = false;
  bool made_ = false;
  Frame frame_;
  Frame last_;
  FrameChange change_;
};

}  // namespace kvarbunya
