// What a host shows: the frame the presenter makes from the console window at the
// host's size, and what changed since the frame before. A host paints frames; it keeps
// no view, title or text of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"
#include "console/runtime_error.h"

namespace kvarbunya {

enum class FrameState : std::uint8_t {
  kPlaying,   // text is printing; nothing is awaited
  kWaiting,   // a key or a typed line is awaited: a caret shows at the cursor
  kFinished,  // the game is over; the window waits to be closed
  kError,     // the run-time error report is up
};

// One row of the text as shown; its characters are in the frame's `chars`.
struct FrameRow {
  int start = 0;  // in `chars`
  int length = 0;
  std::uint64_t line = 0;       // the buffer row it shows, counted from the window's opening
  int column = 0;               // the buffer column of its first character
  bool opens_paragraph = true;  // false where it goes on with the row above
};

// Something the player can choose by pointing at it: a menu's option.
struct Choice {
  int first_row = 0;  // the rows of the text it takes
  int rows = 1;
  // What choosing it types: the option's digit; at a typed number, a Backspace for each
  // character typed so far, then the number and Enter.
  std::string keys;

  friend bool operator==(const Choice&, const Choice&) = default;
};

// A scroll bar: `shown` of `total` rows (or columns), from `position` on.
struct ScrollRange {
  int total = 0;
  int shown = 0;
  int position = 0;

  bool CanScroll() const { return shown < total; }
  friend bool operator==(const ScrollRange&, const ScrollRange&) = default;
};

struct Frame {
  int rows = 0;  // the host's size in cells
  int columns = 0;
  // Narrower than the buffer: the rows are paragraphs flowed to `columns`, and nothing
  // scrolls sideways. Otherwise they are the buffer's rows, as they are.
  bool flowed = false;
  std::vector<FrameRow> text;  // every row of the text, not only those in view
  std::string chars;           // the rows' characters, CP1251, trailing blanks left out
  int top = 0;                 // the view: the first row and column shown
  int left = 0;
  int cursor_row = 0;  // in the rows of `text`
  int cursor_column = 0;
  ScrollRange vertical;
  ScrollRange horizontal;
  std::string title;  // CP1251
  FrameState state = FrameState::kPlaying;
  WaitHint hint = WaitHint::kPause;  // while waiting: what for
  std::vector<Choice> choices;       // while waiting at a menu: its options, in order
  std::optional<RunTimeError> error;

  // The characters of row `row` of the text.
  std::string_view Text(int row) const {
    const FrameRow& at = text[std::size_t(row)];
    return std::string_view(chars).substr(std::size_t(at.start), std::size_t(at.length));
  }
  int TextRows() const { return int(text.size()); }
  // How many rows of the view show text; the rest of the view is blank.
  int ShownRows() const;
  // The characters of row `row` of the view, empty past the text.
  std::string_view ViewRow(int row) const;
  // The choice whose rows include text row `row`, if any.
  const Choice* ChoiceAt(int row) const;
  bool CursorShows() const {
    return cursor_row >= top && cursor_row < top + rows && cursor_column >= left &&
           cursor_column < left + columns;
  }
};

// What changed from one frame to the next.
struct FrameChange {
  // Nothing of the last frame can be kept: the first frame, or the host's size changed.
  bool afresh = true;
  // Row i of the text is what row i + text_shift was: the text above went out of the
  // buffer (or, flowed, a paragraph at the top was wrapped anew).
  int text_shift = 0;
  // Row i of the view shows what row i + view_shift of the last view showed.
  int view_shift = 0;
  std::vector<bool> text_rows;  // for each row of the new text: not as it was
  std::vector<bool> view_rows;  // for each row of the view: not what the last view showed there
  bool title = true;            // the title is not the last frame's
};

}  // namespace kvarbunya
