#include "console/presenter.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "console/console_window.h"
#include "console/flow.h"

namespace kvarbunya {

namespace {

constexpr int kBufferRows = ConsoleWindow::kRows;

// Is row `row` of the buffer joined with the row below it?
bool JoinedBelow(const ConsoleWindow& window, int row, std::string_view text, std::string_view below) {
  if (row + 1 >= kBufferRows) return false;
  if (window.Echoed(row) || window.Echoed(row + 1) || window.OpensPassage(row + 1)) return false;
  return ContinuesInNextRow(text, below);
}

}  // namespace

int Frame::ShownRows() const { return std::clamp(int(text.size()) - top, 0, rows); }

std::string_view Frame::ViewRow(int row) const {
  const int at = top + row;
  return at >= 0 && at < int(text.size()) ? Text(at) : std::string_view();
}

const Choice* Frame::ChoiceAt(int row) const {
  for (const Choice& choice : choices) {
    if (row >= choice.first_row && row < choice.first_row + choice.rows) return &choice;
  }
  return nullptr;
}

void Presenter::Resize(int rows, int columns) {
  rows = std::max(rows, 1);
  columns = std::max(columns, 1);
  if (rows == rows_ && columns == columns_) return;
  rows_ = rows;
  columns_ = columns;
  resized_ = true;
  // A view that showed the cursor shows it again with as much of the text above it as
  // fits; one scrolled back stays on its text.
  if (!made_ || frame_.CursorShows()) follow_ = true;
}

void Presenter::LayOut(const ConsoleWindow& window, Frame& frame) const {
  const std::uint64_t first_line = window.ScrolledRows();
  std::string_view rows[kBufferRows];
  for (int row = 0; row < kBufferRows; ++row) rows[row] = window.RowView(row);
  frame.text.clear();
  frame.chars.clear();
  const auto add = [&frame](std::string_view text, std::uint64_t line, int column, bool opens) {
    frame.text.push_back({int(frame.chars.size()), int(text.size()), line, column, opens});
    frame.chars += text;
  };
  if (!frame.flowed) {
    for (int row = 0; row < kBufferRows; ++row) add(rows[row], first_line + std::uint64_t(row), 0, true);
    frame.cursor_row = window.CursorRow();
    frame.cursor_column = window.CursorColumn();
    return;
  }
  const int width = frame.columns;
  for (int first = 0; first < kBufferRows;) {
    // A paragraph: rows first..last, joined by single spaces.
    int last = first;
    while (last + 1 < kBufferRows && JoinedBelow(window, last, rows[last], rows[last + 1])) ++last;
    std::string text;
    int starts[kBufferRows] = {};  // where each of its rows starts in `text`
    for (int row = first; row <= last; ++row) {
      if (row > first) text += ' ';
      starts[row - first] = int(text.size());
      text += rows[row];
    }
    std::vector<TextPiece> pieces = WrapText(text, width);
    const int cursor = window.CursorRow();
    int cursor_piece = -1;
    int cursor_column = 0;
    if (cursor >= first && cursor <= last) {
      // The cursor stands in the piece that starts at or before it; past the end of the
      // paragraph's last piece, on as many rows more as it takes.
      int offset = starts[cursor - first] + window.CursorColumn();
      if (cursor < last) offset = std::min(offset, starts[cursor - first] + int(rows[cursor].size()));
      std::size_t piece = 0;
      while (piece + 1 < pieces.size() && pieces[piece + 1].start <= offset) ++piece;
      cursor_column = offset - pieces[piece].start;
      if (piece + 1 < pieces.size()) {
        cursor_column = std::min(cursor_column, width - 1);  // among the spaces a row was broken at
      } else {
        while (cursor_column >= width) {
          pieces.push_back({pieces.back().start + width, 0});
          cursor_column -= width;
          ++piece;
        }
      }
      cursor_piece = int(piece);
    }
    int row = first;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const TextPiece& piece = pieces[i];
      while (row < last && starts[row + 1 - first] <= piece.start) ++row;
      if (int(i) == cursor_piece) {
        frame.cursor_row = int(frame.text.size());
        frame.cursor_column = cursor_column;
      }
      const int start = std::min(piece.start, int(text.size()));
      add(std::string_view(text).substr(std::size_t(start), std::size_t(piece.length)),
          first_line + std::uint64_t(row), piece.start - starts[row - first], i == 0);
    }
    first = last + 1;
  }
}

void Presenter::StandAt(const Frame& frame, int top) {
  top = std::clamp(top, 0, std::max(0, int(frame.text.size()) - 1));
  anchor_line_ = frame.text[std::size_t(top)].line;
  anchor_column_ = frame.text[std::size_t(top)].column;
  anchored_ = true;
}

int Presenter::PlaceView(const Frame& frame) {
  const int count = int(frame.text.size());
  const int highest = std::max(0, count - frame.rows);
  int top = 0;
  if (anchored_) {
    // The last row that starts at or before the anchor: the view stays on its text,
    // and text gone out of the buffer leaves it at the top.
    const auto after =
        std::upper_bound(frame.text.begin(), frame.text.end(), std::pair(anchor_line_, anchor_column_),
                         [](const std::pair<std::uint64_t, int>& at, const FrameRow& row) {
                           return at < std::pair(row.line, row.column);
                         });
    top = std::max(0, int(after - frame.text.begin()) - 1);
  }
  if (follow_) {
    follow_ = false;
    if (resized_) top = frame.cursor_row - frame.rows + 1;  // as much text above the cursor as fits
    if (frame.cursor_row < top) top = frame.cursor_row;
    if (frame.cursor_row >= top + frame.rows) top = frame.cursor_row - frame.rows + 1;
  }
  top = std::clamp(top, 0, highest);
  StandAt(frame, top);
  return top;
}

void Presenter::Scroll(ScrollCommand command, const ConsoleWindow& window, bool shown) {
  // The last frame made is the text as it stands when the window has not changed since;
  // otherwise the text is laid out afresh, into the frame kept for comparing (Make
  // fills it anew before it compares).
  const Frame* frame = &frame_;
  if (!shown || !made_ || resized_) {
    last_.rows = rows_;
    last_.columns = columns_;
    last_.flowed = true;
    LayOut(window, last_);
    frame = &last_;
  }
  int top = PlaceView(*frame);
  switch (command) {
    case ScrollCommand::kLineUp: --top; break;
    case ScrollCommand::kLineDown: ++top; break;
    case ScrollCommand::kPageUp: top -= rows_; break;
    case ScrollCommand::kPageDown: top += rows_; break;
    case ScrollCommand::kTop: top = 0; break;
    case ScrollCommand::kBottom: top = frame->TextRows(); break;
    case ScrollCommand::kColumnLeft:  // every column shows already
    case ScrollCommand::kColumnRight: return;
  }
  StandAt(*frame, std::clamp(top, 0, std::max(0, frame->TextRows() - rows_)));
}

void Presenter::FindChoices(const ConsoleWindow& window, Frame& frame) const {
  frame.choices.clear();
  if (frame.state != FrameState::kWaiting) return;
  const WaitHint hint = window.Hint();
  if (hint != WaitHint::kMenu && hint != WaitHint::kNumber) return;
  // The options are the rows printed for this prompt that open with a number.
  const std::uint64_t from = std::max(window.PromptStart(), window.ScrolledRows());
  const std::uint64_t to = window.ScrolledRows() + std::uint64_t(window.CursorRow());
  std::map<std::uint64_t, std::string> options;  // the buffer line an option starts on, and its keys
  for (std::uint64_t line = from; line < to; ++line) {
    const int row = int(line - window.ScrolledRows());
    if (window.Echoed(row)) continue;
    const std::string_view text = window.RowView(row);
    if (!IsOptionRow(text)) continue;
    std::string keys(text.substr(0, text.find('.')));
    if (hint == WaitHint::kMenu && keys.size() != 1) continue;  // a menu takes one key
    if (hint == WaitHint::kNumber) {
      // What was typed already is taken back first.
      keys.insert(0, window.TypedSoFar().size(), static_cast<char>(kKeyBackspace));
      keys += static_cast<char>(kKeyEnter);
    }
    options.emplace(line, std::move(keys));
  }
  if (options.empty()) return;
  // An option takes its own row and the rows its text goes on in.
  for (int row = 0; row < int(frame.text.size());) {
    const auto option = options.find(frame.text[std::size_t(row)].line);
    if (option == options.end() || frame.text[std::size_t(row)].column != 0) {
      ++row;
      continue;
    }
    // Its rows are those of its own line and of the lines its text goes on in.
    int rows = 1;
    int last_line_row = int(option->first - window.ScrolledRows());
    while (last_line_row + 1 < kBufferRows &&
           JoinedBelow(window, last_line_row, window.RowView(last_line_row),
                       window.RowView(last_line_row + 1))) {
      ++last_line_row;
    }
    const std::uint64_t last_line = window.ScrolledRows() + std::uint64_t(last_line_row);
    for (int next = row + 1; next < int(frame.text.size()) && frame.text[std::size_t(next)].line <= last_line;
         ++next) {
      ++rows;
    }
    frame.choices.push_back({row, rows, option->second});
    row += rows;
  }
}

void Presenter::Compare(const Frame& before, const Frame& now) {
  change_.text_shift = 0;
  change_.view_shift = 0;
  change_.afresh = !made_ || resized_ || before.flowed != now.flowed;
  change_.title = !made_ || before.title != now.title;
  change_.text_rows.assign(now.text.size(), true);
  change_.view_rows.assign(std::size_t(now.rows), true);
  if (change_.afresh) return;
  // The text's rows are known by where they start in the buffer: the move that most
  // of them share is the text's.
  std::map<int, int> moves;
  for (std::size_t a = 0, b = 0; a < before.text.size() && b < now.text.size();) {
    const auto at_a = std::pair(before.text[a].line, before.text[a].column);
    const auto at_b = std::pair(now.text[b].line, now.text[b].column);
    if (at_a < at_b) {
      ++a;
    } else if (at_b < at_a) {
      ++b;
    } else {
      ++moves[int(a) - int(b)];
      ++a;
      ++b;
    }
  }
  int best = 0;
  for (const auto& [move, count] : moves) {
    if (count > best) {
      best = count;
      change_.text_shift = move;
    }
  }
  for (std::size_t row = 0; row < now.text.size(); ++row) {
    const int was = int(row) + change_.text_shift;
    change_.text_rows[row] = was < 0 || was >= before.TextRows() ||
                             before.text[std::size_t(was)].line != now.text[row].line ||
                             before.text[std::size_t(was)].column != now.text[row].column ||
                             before.Text(was) != now.Text(int(row));
  }
  change_.view_shift = now.top + change_.text_shift - before.top;
  for (int row = 0; row < now.rows; ++row) {
    const int was = row + change_.view_shift;
    const int text_row = now.top + row;
    const bool in_text = text_row < int(now.text.size());
    const bool was_in_text = was >= 0 && was < before.rows && before.top + was < int(before.text.size());
    if (!in_text) {
      change_.view_rows[std::size_t(row)] = was_in_text || was < 0 || was >= before.rows;
    } else {
      change_.view_rows[std::size_t(row)] =
          !was_in_text || change_.text_rows[std::size_t(text_row)] || now.left != before.left;
    }
  }
}

// Room for what a frame of the buffer's rows holds, made once for both frames, so that
// the frames made later allocate nothing (flowed text may take more rows).
void Presenter::Reserve(Frame& frame) {
  frame.text.reserve(kBufferRows);
  frame.chars.reserve(std::size_t(kBufferRows) * (ConsoleWindow::kColumns + 1));
  frame.title.reserve(kTitleRoom);
  frame.choices.reserve(kChoiceRoom);
}

const Frame& Presenter::Make(const ConsoleWindow& window, FrameState state) {
  if (!made_) {
    Reserve(frame_);
    Reserve(last_);
  }
  std::swap(last_, frame_);
  Frame& frame = frame_;
  frame.rows = rows_;
  frame.columns = columns_;
  frame.flowed = Flowed();
  frame.state = state;
  frame.hint = window.Hint();
  frame.title.assign(window.Title());
  frame.error = window.Error();
  LayOut(window, frame);
  const int count = int(frame.text.size());
  if (frame.flowed) {
    frame.top = PlaceView(frame);
    frame.left = 0;
    frame.vertical = {count, std::min(rows_, count), frame.top};
    frame.horizontal = {columns_, columns_, 0};
  } else {
    frame.top = window.ViewTop();
    frame.left = window.ViewLeft();
    // A view that comes to flow starts where the window's stood.
    follow_ = false;
    StandAt(frame, frame.top);
    frame.vertical = {count, std::min(rows_, count), frame.top};
    frame.horizontal = {kBufferColumns, std::min(columns_, kBufferColumns), frame.left};
  }
  FindChoices(window, frame);
  Compare(last_, frame);
  made_ = true;
  resized_ = false;
  return frame;
}

}  // namespace kvarbunya
