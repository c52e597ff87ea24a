// Drawing the window with GDI: white paper, the view's rows of the frame in black in the
// console's font, cell by cell from the view's corner (each character in its cell, so
// that a face's odd glyph keeps the grid), the option under the pointer on a light
// ground, the selection in white on black, and the end line along the bottom once the
// game is over. A frame is drawn into a bitmap of the client area's size and copied to
// the window in one piece, so that nothing flickers.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "console/frame.h"
#include "hosts/win32_window/layout.h"
#include "hosts/win32_window/pointer.h"

namespace kvarbunya::win32_window {

struct PaintInput {
  const Frame* frame = nullptr;  // nothing but paper before the first
  TextLayout layout;
  ViewCorner corner;  // the frame's own, or where a dragged thumb has taken the view
  HFONT font = nullptr;
  const Selection* selection = nullptr;
  const Choice* hover = nullptr;
  std::wstring end_text;  // shown in the layout's end line
};

class WindowPainter {
 public:
  WindowPainter() = default;
  ~WindowPainter();
  WindowPainter(const WindowPainter&) = delete;
  WindowPainter& operator=(const WindowPainter&) = delete;

  // Draws the client area of `client` and copies the part `dirty` of it to `target`.
  void Paint(HDC target, const RECT& dirty, PixelSize client, const PaintInput& input);

 private:
  bool Prepare(HDC target, PixelSize client);
  void DrawRow(const PaintInput& input, int view_row);

  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  PixelSize size_;
  std::wstring wide_;  // a row's characters, kept for the next
  std::vector<INT> advances_;
};

}  // namespace kvarbunya::win32_window
