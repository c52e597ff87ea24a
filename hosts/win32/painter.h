// A frame (console/frame.h) painted into a Win32 console's screen buffer, once a wait.
// Pure: it speaks to the console through ScreenBuffer, which the host makes of the Win32
// calls and tests fake, so a test reads the cells it wrote and counts its calls.
//
// Each frame reads where the console shows its text (one GetConsoleScreenBufferInfo),
// then writes the rows the change says are new in one WriteConsoleOutputW: the band from
// the first of them to the last, or every row where the text moved or the console may
// have lost what it showed. Where nothing is new nothing is written. The console window
// is moved to the view where the whole buffer is written (layout.h); the caret shows at
// the cursor while a key is awaited; the title is set when the frame's is new, or with
// a frame painted whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "console/frame.h"
#include "hosts/win32/layout.h"

namespace kvarbunya::win32 {

// Black on bright white: BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE |
// BACKGROUND_INTENSITY.
inline constexpr std::uint16_t kTextAttributes = 0x00F0;

// One cell as WriteConsoleOutputW takes it (CHAR_INFO): a UTF-16 unit and its colours.
struct Cell {
  char16_t character = u' ';
  std::uint16_t attributes = kTextAttributes;

  friend bool operator==(const Cell&, const Cell&) = default;
};

// The calls a painter makes of a console's screen buffer.
class ScreenBuffer {
 public:
  virtual ~ScreenBuffer() = default;
  // The buffer's size and the part of it the console window shows; nullopt where the
  // console does not say (it is gone).
  virtual std::optional<ConsoleGeometry> Geometry() = 0;
  // Writes `cells`, `columns` a row, with their top left at `left`, `top`; false where
  // the console refused.
  virtual bool Write(const std::vector<Cell>& cells, int columns, int left, int top) = 0;
  // Shows the part of the buffer from `left`, `top`, `columns` x `rows`, in the console
  // window.
  virtual void MoveWindow(int left, int top, int columns, int rows) = 0;
  // The caret at `column`, `row` of the buffer, or none.
  virtual void ShowCaret(bool shown, int column, int row) = 0;
  virtual void SetTitle(std::string_view cp1251) = 0;

 protected:
  ScreenBuffer() = default;
  ScreenBuffer(const ScreenBuffer&) = delete;
  ScreenBuffer& operator=(const ScreenBuffer&) = delete;
};

class Painter {
 public:
  explicit Painter(ScreenBuffer& screen) : screen_(screen) {}

  // Reads where the console shows its text now, for the size the window is to be told;
  // nullopt where the console does not say. A place unlike the last one is painted
  // whole by the next frame.
  std::optional<Placement> Measure();
  // The console may have lost what it showed (its buffer changed size): the next frame
  // is painted whole.
  void Forget() { whole_ = true; }
  // Paints the frame; false where the console refused a read or the write, which is
  // then its last call. The frame's size may lag behind the console's (a resize the
  // window has not been told yet): it is painted into what the console has room for.
  bool Paint(const Frame& frame, const FrameChange& change);
  // Where the last frame went (or the last measure found).
  const Placement& Placed() const { return placement_; }

 private:
  // Writes rows [first, last] of what is painted, from the text's row `text_row` and
  // column `text_column`, to the console's `left`, `top`.
  bool WriteRows(const Frame& frame, int text_row, int text_column, int first, int last, int columns,
                 int left, int top);

  ScreenBuffer& screen_;
  ConsoleGeometry geometry_;
  Placement placement_;
  bool measured_ = false;
  bool whole_ = true;
  std::vector<Cell> cells_;
};

}  // namespace kvarbunya::win32
