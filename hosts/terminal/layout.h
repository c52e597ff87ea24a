// Where the terminal console puts things on a terminal of a given size: the frame with
// the title and the close box, the view onto the 117 x 40 screen buffer, the scroll
// bars, the labels on the frame, and the error box. Pure: sizes in, cells out.
//
//   ┌────────────────── Кварбуня. Версия 1.5 ───────────────[×]┐
//   │        ЗАГЛАВИЕ                                         ▲│
//   │Вторая строка картинки: просто текст без слов сюжета.    █│
//   │                                                         ░│
//   │                                                         ▼│
//   └─ F10, F12 — закрыть ───────────────── Строки перенесены ─┘
//
// The view shows as much of the frame's rows as fits; a scroll bar runs down its right
// side where they do not fit. On a terminal narrower than the buffer the frame's
// paragraphs are flowed to the view (console/presenter.h), so the bar is there too, and
// nothing scrolls sideways. On a terminal larger than the buffer the frame fits the
// buffer and stands in the middle.
// A terminal too small for a frame shows the view alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/frame.h"
#include "console/host.h"
#include "console/scroll_bar.h"

namespace kvarbunya {

struct ScrollBar {
  bool shown = false;
  int row = 0;  // the first cell, in terminal coordinates
  int column = 0;
  int length = 0;       // cells along the bar, arrows included
  bool arrows = false;  // an arrow at each end; only when the bar is long enough

  int TrackStart() const { return arrows ? 1 : 0; }  // along the bar
  int TrackLength() const { return arrows ? length - 2 : length; }
  BarShape Shape() const { return {length, arrows ? 1 : 0, 1}; }
};

struct FrameLayout {
  bool framed = false;
  // The frame, or the view alone when there is none; terminal coordinates.
  int top = 0;
  int left = 0;
  int height = 0;
  int width = 0;
  // The view: where it shows and how much of the buffer it holds.
  int view_row = 0;
  int view_column = 0;
  int view_rows = 0;
  int view_columns = 0;
  ScrollBar vertical;
  // The view has fewer columns than the buffer, so the console flows its text to them.
  bool narrow = false;
  // The close box: three cells of the top row from here; -1 without a frame.
  int close_column = -1;

  int Bottom() const { return top + height - 1; }
  int Right() const { return left + width - 1; }
};

FrameLayout LayOutFrame(int rows, int columns);

// A text on the frame, at a column of its top or bottom row.
struct FrameLabel {
  int column = 0;
  std::wstring text;
};
struct FrameLabels {
  std::optional<FrameLabel> title;   // top row, in the middle
  std::optional<FrameLabel> hint;    // bottom row, left: how to close the window
  std::optional<FrameLabel> notice;  // bottom row, right: the lines are wrapped
};
// What the bottom row says about closing: during play F10 and F12 close the window
// (F12 because some terminals take F10 for their menu); once the game is over, more
// keys do.
enum class CloseKeys { kPlaying, kFinished };
FrameLabels LabelFrame(const FrameLayout& layout, const std::wstring& title,
                       CloseKeys keys = CloseKeys::kPlaying);

// A mouse action the console cares about.
struct MouseAction {
  enum class Kind { kPress, kWheelUp, kWheelDown };
  Kind kind = Kind::kPress;
  bool shift = false;  // with the wheel, scrolls sideways
  int row = 0;
  int column = 0;
};
// Where the view stands on what it shows: the frame's `total_rows` rows (the buffer's,
// or as many as its flowed paragraphs make), from `top`.
struct ViewPosition {
  int total_rows = 0;
  int top = 0;
};
// The events a mouse action comes to: the close box closes the window, the wheel and
// the scroll bar scroll the view.
std::vector<HostEvent> MouseEvents(const FrameLayout& layout, const ViewPosition& view,
                                   const MouseAction& action);
// A press on the view's text where `frame` offers a choice (a menu's option, the typed
// number's): the keys that choose it. None anywhere else, and with Shift (the
// terminal's own selection).
std::vector<HostEvent> ChoiceEvents(const FrameLayout& layout, const Frame& frame, const MouseAction& action);

// The modal error box: a stop sign, the message wrapped to the box beside it, and an OK
// button. Where the terminal is too narrow for the sign, the message alone, centred.
struct ErrorBoxLayout {
  static constexpr int kIconWidth = 3;  // the sign's mark between two blanks

  int top = 0;
  int left = 0;
  int height = 0;
  int width = 0;
  std::vector<std::wstring> lines;  // the message, a row each, from row top + 2
  // With the sign: where it stands (beside the message's middle row), and where each row
  // of the message starts; -1 where there is no room for it.
  int icon_row = -1;
  int icon_column = -1;
  int text_column = -1;
  int button_row = 0;
  int button_column = 0;
  int button_width = 0;

  bool OnButton(int row, int column) const {
    return row == button_row && column >= button_column && column < button_column + button_width;
  }
};
ErrorBoxLayout LayOutErrorBox(int rows, int columns, const std::wstring& message);

}  // namespace kvarbunya
