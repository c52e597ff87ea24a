#include "hosts/terminal/picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "console/cp1251.h"
#include "console/presenter.h"

namespace kvarbunya {

namespace {

constexpr std::array<wchar_t, 256> MakeWideTable() {
  std::array<wchar_t, 256> table = {};
  for (int byte = 0; byte < 256; ++byte) {
    const auto cp1251 = static_cast<unsigned char>(byte);
    table[std::size_t(byte)] =
        cp1251 < 32 || cp1251 == 127 ? L' ' : static_cast<wchar_t>(Cp1251ToUnicode(cp1251).value_or(U'?'));
  }
  return table;
}

// What each CP1251 byte of the buffer shows as: every cell of the view is looked up.
constexpr std::array<wchar_t, 256> kWideOf = MakeWideTable();

wchar_t WideOf(unsigned char cp1251) { return kWideOf[cp1251]; }

// The characters of `text` from `from` on, onto row `row` of the grid from `column`
// on, at most `count` of them; trailing blanks are left out of `text`, and the grid's
// own blanks show them.
void PutRowText(TerminalGrid& grid, int row, int column, std::string_view text, int from, int count) {
  if (row < 0 || row >= grid.Rows() || column < 0) return;
  const int end = std::min({count, grid.Columns() - column, int(text.size()) - from});
  GridCell* cells = grid.Row(row) + column;
  for (int i = 0; i < end; ++i) {
    cells[i] = {WideOf(static_cast<unsigned char>(text[std::size_t(from) + std::size_t(i)]))};
  }
}

std::wstring WideOf(std::string_view cp1251) {
  std::wstring out;
  for (const char c : cp1251) out += WideOf(static_cast<unsigned char>(c));
  return out;
}

void PaintLabel(TerminalGrid& grid, int row, const FrameLabel& label, std::uint8_t attributes) {
  grid.PutText(row, label.column, label.text, attributes);
}

void PaintFrame(TerminalGrid& grid, const FrameLayout& layout, std::string_view title, CloseKeys keys,
                bool utf8) {
  if (!layout.framed) return;
  grid.DrawBorder(layout.top, layout.left, layout.height, layout.width);
  const FrameLabels labels = LabelFrame(layout, WideOf(title), keys);
  if (labels.title) PaintLabel(grid, layout.top, *labels.title, kCellBold);
  PaintLabel(grid, layout.top, FrameLabel{layout.close_column, utf8 ? L"[×]" : L"[X]"}, kCellBold);
  if (labels.hint) PaintLabel(grid, layout.Bottom(), *labels.hint, kCellNormal);
  if (labels.notice) PaintLabel(grid, layout.Bottom(), *labels.notice, kCellNormal);
}

void PaintBar(TerminalGrid& grid, const ScrollBar& bar, const ScrollRange& range, bool utf8) {
  if (!bar.shown) return;
  const Thumb thumb = ThumbOf(bar.TrackLength(), range.total, range.shown, range.position);
  for (int i = 0; i < bar.length; ++i) {
    GridCell cell{L'░'};
    const int on_track = i - bar.TrackStart();
    if (bar.arrows && i == 0) {
      cell.character = L'▲';
    } else if (bar.arrows && i == bar.length - 1) {
      cell.character = L'▼';
    } else if (on_track >= thumb.start && on_track < thumb.start + thumb.length) {
      cell = utf8 ? GridCell{L'█'} : GridCell{L' ', kCellReverse};
    }
    grid.Put(bar.row + i, bar.column, cell.character, cell.attributes);
  }
}

// The frame's view, its scroll bar and, while a key is awaited, the caret at its cursor.
void PaintView(TerminalGrid& grid, const Frame& frame, const FrameLayout& layout, bool utf8) {
  PaintFrame(grid, layout, frame.title,
             frame.state == FrameState::kFinished ? CloseKeys::kFinished : CloseKeys::kPlaying, utf8);
  for (int r = 0; r < layout.view_rows; ++r) {
    PutRowText(grid, layout.view_row + r, layout.view_column, frame.ViewRow(r), frame.left,
               layout.view_columns);
  }
  PaintBar(grid, layout.vertical, frame.vertical, utf8);
  const int row = frame.cursor_row - frame.top;
  const int column = frame.cursor_column - frame.left;
  if (frame.state == FrameState::kWaiting && row >= 0 && row < layout.view_rows && column >= 0 &&
      column < layout.view_columns) {
    grid.SetCaret(GridPosition{layout.view_row + row, layout.view_column + column});
  }
}

// The stop sign: a cross, light on a dark disc as the page draws it, here a white mark
// on a block in reverse video.
void PaintStopSign(TerminalGrid& grid, int row, int column, bool utf8) {
  PaintLabel(grid, row, FrameLabel{column, utf8 ? L" ✖ " : L" X "}, kCellReverse | kCellBold);
}

void PaintErrorBox(TerminalGrid& grid, const ErrorBoxLayout& box, bool utf8) {
  grid.Fill(box.top, box.left, box.height, box.width);
  grid.DrawBorder(box.top, box.left, box.height, box.width);
  const std::wstring caption = L" Ошибка ";
  if (int(caption.size()) + 2 <= box.width) {
    PaintLabel(grid, box.top, FrameLabel{box.left + (box.width - int(caption.size())) / 2, caption},
               kCellBold);
  }
  if (box.icon_column >= 0) PaintStopSign(grid, box.icon_row, box.icon_column, utf8);
  for (std::size_t i = 0; i < box.lines.size(); ++i) {
    const std::wstring& line = box.lines[i];
    const int column = box.text_column >= 0
                           ? box.text_column
                           : std::max(box.left, box.left + (box.width - int(line.size())) / 2);
    PaintLabel(grid, box.top + 2 + int(i), FrameLabel{column, line.substr(0, std::size_t(box.width))},
               kCellNormal);
  }
  PaintLabel(grid, box.button_row,
             FrameLabel{box.button_column, std::wstring(L"[ OK ]").substr(0, std::size_t(box.button_width))},
             kCellReverse | kCellBold);
  grid.SetCaret(std::nullopt);
}

}  // namespace

TerminalPicture PaintPicture(int rows, int columns, const Frame* frame, const FrameLayout& layout,
                             const ErrorBoxLayout* error_box, bool utf8) {
  TerminalPicture picture{TerminalGrid(rows, columns), std::nullopt};
  PaintPicture(picture, rows, columns, frame, layout, error_box, utf8);
  return picture;
}

void PaintPicture(TerminalPicture& picture, int rows, int columns, const Frame* frame,
                  const FrameLayout& layout, const ErrorBoxLayout* error_box, bool utf8) {
  picture.grid.Reset(rows, columns);
  picture.view.reset();
  if (frame != nullptr) {
    PaintView(picture.grid, *frame, layout, utf8);
    picture.view = ShownView{layout.view_row, layout.view_rows};
  }
  if (error_box != nullptr) {
    PaintErrorBox(picture.grid, *error_box, utf8);
    picture.view.reset();
  }
}

std::vector<std::string> StoryToLeave(const ConsoleWindow& window, int columns) {
  Presenter presenter;
  presenter.Resize(ConsoleWindow::kRows, columns);
  const Frame& frame = presenter.Make(window, FrameState::kFinished);
  std::vector<std::string> rows;
  for (int row = 0; row <= frame.cursor_row && row < frame.TextRows(); ++row) {
    rows.emplace_back(frame.Text(row));
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

namespace {

// What drawing costs, roughly in bytes: a cell each, and a cursor move to each run of
// changed cells that is further than this from the last.
constexpr int kMoveCost = 6;
// What a scroll costs: the sequences that set the region, move the cursor and scroll.
constexpr int kScrollCost = 20;

std::uint64_t HashCells(const GridCell* cells, int count) {
  // FNV-1a, a cell (a word) at a time, in four lanes of every fourth cell: each lane's
  // multiplications wait for the one before, the lanes' do not wait for each other.
  constexpr std::uint64_t kBasis = 0xcbf29ce484222325u;
  constexpr std::uint64_t kPrime = 0x100000001b3u;
  const auto word = [&](int i) { return std::bit_cast<std::uint64_t>(cells[i]); };
  std::uint64_t a = kBasis, b = kBasis, c = kBasis, d = kBasis;
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    a = (a ^ word(i)) * kPrime;
    b = (b ^ word(i + 1)) * kPrime;
    c = (c ^ word(i + 2)) * kPrime;
    d = (d ^ word(i + 3)) * kPrime;
  }
  for (; i < count; ++i) a = (a ^ word(i)) * kPrime;
  return (((((a ^ b) * kPrime) ^ c) * kPrime) ^ d) * kPrime;
}

// What it costs to draw `new_row` over `old_row` (blank where null).
int RowCost(const GridCell* old_row, const GridCell* new_row, int columns) {
  const GridCell blank;
  int cost = 0;
  int same = kMoveCost;  // cells since the last change; a new row starts with a move
  for (int column = 0; column < columns; ++column) {
    if (new_row[column] == (old_row != nullptr ? old_row[column] : blank)) {
      ++same;
      continue;
    }
    cost += 1 + std::min(same, kMoveCost);  // a short gap is cheaper drawn over than moved across
    same = 0;
  }
  return cost;
}

// What drawing the view's rows of `now` over rows of `before` costs, where a scroll may
// have put them: over a row of `before`, or over a blank row that scrolled in. Rows
// alike by their hashes cost nothing; the cells of the others are compared once, when
// a way of getting there first needs them.
class DrawCosts {
 public:
  DrawCosts(const TerminalPicture& before, std::span<const std::uint64_t> before_rows,
            const TerminalPicture& now, std::span<const std::uint64_t> now_rows, int first_row, int rows)
      : before_(before.grid),
        now_(now.grid),
        before_rows_(before_rows),
        now_rows_(now_rows),
        first_row_(first_row),
        rows_(rows),
        blank_(BlankRowHash(now.grid.Columns())),
        known_(std::size_t(rows) * std::size_t(rows + 1), -1) {}

  // Row `row` of `now` is as row `row` of `before`.
  bool Stays(int row) const { return now_rows_[std::size_t(row)] == before_rows_[std::size_t(row)]; }
  // Row `row` of `now` is blank.
  bool Blank(int row) const { return now_rows_[std::size_t(row)] == blank_; }
  // Row `row` of `now` is as row `from` of `before`.
  bool Same(int row, int from) const {
    return now_rows_[std::size_t(row)] == before_rows_[std::size_t(from)];
  }
  // Row `row` of `now` over what a scroll of `region` by `shift` (0: none) puts there.
  int Cost(int row, int region_first, int region_rows, int shift) {
    const int from = row + shift;
    const bool blank = from < region_first || from >= region_first + region_rows;
    if (now_rows_[std::size_t(row)] == (blank ? blank_ : before_rows_[std::size_t(from)])) return 0;
    int& known = known_[std::size_t(row - first_row_) * std::size_t(rows_ + 1) +
                        std::size_t(blank ? rows_ : from - first_row_)];
    if (known < 0) known = RowCost(blank ? nullptr : before_.Row(from), now_.Row(row), now_.Columns());
    return known;
  }

 private:
  const TerminalGrid& before_;
  const TerminalGrid& now_;
  std::span<const std::uint64_t> before_rows_;
  std::span<const std::uint64_t> now_rows_;
  int first_row_;
  int rows_;
  std::uint64_t blank_;
  std::vector<int> known_;  // by (row, from), from's last column for a blank row; -1 not yet counted
};

struct Region {
  int first_row = 0;
  int rows = 0;
};

// The rows a scroll may take: the whole view, and the view without the rows at either
// end that stay as they are (such as the blank row with the caret below the text).
// None when nothing in the view changed.
std::vector<Region> RegionsToScroll(const ShownView& view, const DrawCosts& costs) {
  int top_same = 0;
  while (top_same < view.rows && costs.Stays(view.first_row + top_same)) ++top_same;
  if (top_same == view.rows) return {};
  int bottom_same = 0;
  while (costs.Stays(view.first_row + view.rows - 1 - bottom_same)) ++bottom_same;
  std::vector<Region> regions = {{view.first_row, view.rows}};
  if (bottom_same > 0) regions.push_back({view.first_row, view.rows - bottom_same});
  if (top_same > 0) regions.push_back({view.first_row + top_same, view.rows - top_same});
  if (top_same > 0 && bottom_same > 0) {
    regions.push_back({view.first_row + top_same, view.rows - top_same - bottom_same});
  }
  return regions;
}

// No limit to what a count may come to.
constexpr int kNoLimit = std::numeric_limits<int>::max();

// What drawing `region` costs after it is scrolled by `shift`, the scroll's own cost
// included, when that is less than `limit`; `limit` or more otherwise. A shift of 0 is
// no scroll, and costs the drawing alone.
int ScrollCost(DrawCosts& costs, const Region& region, int shift, int limit) {
  int cost = shift != 0 ? kScrollCost : 0;
  for (int row = region.first_row; row < region.first_row + region.rows && cost < limit; ++row) {
    cost += costs.Cost(row, region.first_row, region.rows, shift);
  }
  return cost;
}

// How many shifts besides the frames' a picture tries at most.
constexpr std::size_t kMoreShifts = 3;

// The shifts to try, the frames' own first: then those that bring a row the frames say
// changed from where it stands in `before` already, those that bring the most first,
// then the shortest.
std::vector<int> ShiftsToTry(const ShownView& view, const DrawCosts& costs, const ViewChange& change) {
  std::vector<int> shifts;
  const auto fits = [&](int shift) { return shift != 0 && shift < view.rows && -shift < view.rows; };
  if (fits(change.shift)) shifts.push_back(change.shift);
  std::map<int, int> brought;  // by shift, how many changed rows it brings
  for (int r = 0; r < view.rows; ++r) {
    const int row = view.first_row + r;
    if ((std::size_t(r) < change.changed.size() && !change.changed[std::size_t(r)]) || costs.Blank(row))
      continue;
    for (int from = view.first_row; from < view.first_row + view.rows; ++from) {
      if (costs.Same(row, from) && fits(from - row) && from - row != change.shift) ++brought[from - row];
    }
  }
  std::vector<std::pair<int, int>> more(brought.begin(), brought.end());
  std::ranges::sort(more, [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second > b.second;
    return std::abs(a.first) != std::abs(b.first) ? std::abs(a.first) < std::abs(b.first) : a.first > b.first;
  });
  for (std::size_t i = 0; i < more.size() && i < kMoreShifts; ++i) shifts.push_back(more[i].first);
  return shifts;
}

}  // namespace

std::uint64_t BlankRowHash(int columns) {
  const std::vector<GridCell> blank(static_cast<std::size_t>(std::max(columns, 0)));
  return HashCells(blank.data(), columns);
}

std::vector<std::uint64_t> RowHashes(const TerminalGrid& grid) {
  std::vector<std::uint64_t> hashes(std::size_t(grid.Rows()));
  for (int row = 0; row < grid.Rows(); ++row)
    hashes[std::size_t(row)] = HashCells(grid.Row(row), grid.Columns());
  return hashes;
}

void ViewMove::Add(const FrameChange& change) {
  change_.known = change_.known && !change.afresh;
  if (fresh_) {
    fresh_ = false;
    change_.shift = change.view_shift;
    change_.changed = change.view_rows;
    return;
  }
  std::vector<bool> changed(change.view_rows.size());
  for (std::size_t row = 0; row < changed.size(); ++row) {
    const int was = int(row) + change.view_shift;
    changed[row] = change.view_rows[row] || was < 0 || was >= int(change_.changed.size()) ||
                   change_.changed[std::size_t(was)];
  }
  change_.shift += change.view_shift;
  change_.changed = std::move(changed);
}

ViewChange ViewMove::Take() {
  ViewChange taken = std::move(change_);
  change_ = {};
  fresh_ = true;
  return taken;
}

TerminalScroll CheapestScroll(const TerminalPicture& before, const TerminalPicture& now,
                              const ViewChange& change) {
  return CheapestScroll(before, RowHashes(before.grid), now, RowHashes(now.grid), change);
}

TerminalScroll CheapestScroll(const TerminalPicture& before, std::span<const std::uint64_t> before_rows,
                              const TerminalPicture& now, std::span<const std::uint64_t> now_rows,
                              const ViewChange& change) {
  if (!change.known || !before.view || !now.view || *before.view != *now.view) return {};
  const ShownView& view = *now.view;
  if (before.grid.Rows() != now.grid.Rows() || before.grid.Columns() != now.grid.Columns() ||
      before_rows.size() != std::size_t(before.grid.Rows()) ||
      now_rows.size() != std::size_t(now.grid.Rows()) || view.first_row < 0 || view.rows < 2 ||
      view.first_row + view.rows > now.grid.Rows()) {
    return {};
  }
  DrawCosts costs(before, before_rows, now, now_rows, view.first_row, view.rows);
  const std::vector<Region> regions = RegionsToScroll(view, costs);
  if (regions.empty()) return {};  // nothing changed
  const std::vector<int> shifts = ShiftsToTry(view, costs, change);
  if (shifts.empty()) return {};

  // The frames' shift over the whole view is usually the cheapest way when the text
  // moved, so it is counted first: every dearer way is then given up after its first
  // rows. Not scrolling wins a tie with it.
  const Region& whole = regions.front();
  const bool frames_first = shifts.front() == change.shift;
  TerminalScroll best;
  int best_cost = kNoLimit;
  if (frames_first) {
    best = {whole.first_row, whole.rows, change.shift};
    best_cost = ScrollCost(costs, whole, change.shift, kNoLimit);
  }
  if (const int cost = ScrollCost(costs, whole, 0, best_cost == kNoLimit ? kNoLimit : best_cost + 1);
      cost <= best_cost) {
    best = {};
    best_cost = cost;
  }
  for (const Region& region : regions) {
    // The rows left out stay as they are: they cost nothing.
    for (const int shift : shifts) {
      if (best_cost <= kScrollCost) return best;  // no scroll can be cheaper now
      if (shift >= region.rows || -shift >= region.rows) continue;
      if (frames_first && &region == &whole && shift == change.shift) continue;  // counted above
      if (const int cost = ScrollCost(costs, region, shift, best_cost); cost < best_cost) {
        best = {region.first_row, region.rows, shift};
        best_cost = cost;
      }
    }
  }
  return best;
}

}  // namespace kvarbunya
