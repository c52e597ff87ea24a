// The terminal console's painter: the frame with the title and the close box, the view
// onto the screen buffer, the scroll bars, the caret, and the error box over them, drawn
// into curses' screen and sent to the terminal at Update().
#pragma once

#include <string>

#include "console/console_window.h"
#include "hosts/terminal/layout.h"
#include "hosts/terminal/ncurses_wide.h"

namespace kvarbunya {

class TerminalPainter {
 public:
  // `utf8`: the terminal shows Unicode, so box and bar characters can be drawn as such.
  explicit TerminalPainter(bool utf8) : utf8_(utf8) {}

  // Draws the window as `layout` lays it out.
  void Draw(const ConsoleWindow& window, const FrameLayout& layout);
  // Draws the error box over whatever was drawn; with no window drawn yet, over an
  // empty screen.
  void DrawErrorBox(const ErrorBoxLayout& box);
  // Nothing on the terminal can be trusted (after a resize): the next draw starts from
  // an empty screen and the next update redraws the terminal whole.
  void StartAfresh();
  // Sends what was drawn to the terminal, with the caret where the last Draw wanted it.
  void Update();

 private:
  void DrawFrame(const FrameLayout& layout, std::string_view title);
  void DrawView(const ConsoleWindow& window, const FrameLayout& layout);
  void DrawBar(const ScrollBar& bar, bool vertical, int total, int visible, int position);
  void ClearIfDue();

  bool utf8_;
  bool clear_due_ = true;
  bool want_caret_ = false;
  bool caret_shown_ = true;
};

// A line-drawn rectangle; the inside is left as it is.
void DrawBorder(int top, int left, int height, int width);
// A text on one row, from a column.
void DrawLabel(int row, const FrameLabel& label, attr_t attributes);

}  // namespace kvarbunya
