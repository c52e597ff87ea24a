/*
 * Holds the picture as one row-major vector of cells and turns it into text. Text, fills and
 * borders all go through Put, so shapes may hang over an edge without checks of their own. The two
 * text dumps share one row walker and differ only in how a cell becomes a character.
 * AlternateCharacter is a plain lookup that uses no grid state.
 */
#include "hosts/terminal/grid.h"

#include <algorithm>

#include "console/cp1251.h"

namespace kvarbunya {

// The cell count is computed from the clamped members, which works because they are declared
// before cells_.
TerminalGrid::TerminalGrid(int rows, int columns)
    : rows_(std::max(rows, 0)),
      columns_(std::max(columns, 0)),
      cells_(std::size_t(rows_) * std::size_t(columns_)) {}

void TerminalGrid::Reset(int rows, int columns) {
  rows_ = std::max(rows, 0);
  columns_ = std::max(columns, 0);
  caret_.reset();
  const std::size_t size = std::size_t(rows_) * std::size_t(columns_);
  // Only the count matters: 24x80 and 40x48 both need 1920 cells, and Index already uses the new
  // width. An empty grid must leave here, since 0 rows by 80 columns would make the fill below
  // write 80 cells into no storage.
  if (cells_.size() != size || size == 0) {
    cells_.assign(size, GridCell{});
    return;
  }
  // The first row blanked a cell at a time, and copied whole into the others, which is
  // many times quicker.
  std::fill_n(cells_.begin(), columns_, GridCell{});
  for (int row = 1; row < rows_; ++row)
    std::copy_n(cells_.begin(), columns_, cells_.begin() + std::ptrdiff_t(Index(row, 0)));
}

GridCell TerminalGrid::At(int row, int column) const {
  return Inside(row, column) ? cells_[Index(row, column)] : GridCell{};
}

void TerminalGrid::PutText(int row, int column, std::wstring_view text, std::uint8_t attributes) {
  // The column advances for clipped characters too, so text put at column -2 shows from its third
  // character.
  for (const wchar_t c : text) Put(row, column++, c, attributes);
}

void TerminalGrid::Fill(int top, int left, int height, int width, GridCell cell) {
  for (int row = top; row < top + height; ++row) {
    for (int column = left; column < left + width; ++column)
      Put(row, column, cell.character, cell.attributes);
  }
}

void TerminalGrid::DrawBorder(int top, int left, int height, int width) {
  // Below two cells a side, opposite edges would fall on the same cells.
  if (height < 2 || width < 2) return;
  const int bottom = top + height - 1;
  const int right = left + width - 1;
  for (int column = left + 1; column < right; ++column) {
    Put(top, column, L'─');
    Put(bottom, column, L'─');
  }
  for (int row = top + 1; row < bottom; ++row) {
    Put(row, left, L'│');
    Put(row, right, L'│');
  }
  Put(top, left, L'┌');
  Put(top, right, L'┐');
  Put(bottom, left, L'└');
  Put(bottom, right, L'┘');
}

namespace {

template <typename CellText>
std::string RowsText(int rows, int columns, const std::vector<GridCell>& cells, CellText text) {
  std::string out;
  for (int row = 0; row < rows; ++row) {
    std::u32string line;
    for (int column = 0; column < columns; ++column) {
      line += text(cells[std::size_t(row) * std::size_t(columns) + std::size_t(column)]);
    }
    // A blank row gives npos, and npos + 1 wraps to 0, so the whole line is erased.
    line.erase(line.find_last_not_of(U' ') + 1);
    for (const char32_t c : line) AppendUtf8(out, c);
    out += '\n';
  }
  return out;
}

}  // namespace

std::string TerminalGrid::ToString() const {
  return RowsText(rows_, columns_, cells_,
                  [](const GridCell& cell) { return static_cast<char32_t>(cell.character); });
}

std::string TerminalGrid::AttributesToString() const {
  return RowsText(rows_, columns_, cells_, [](const GridCell& cell) {
    const bool bold = (cell.attributes & kCellBold) != 0;
    const bool reverse = (cell.attributes & kCellReverse) != 0;
    return bold && reverse ? U'R' : bold ? U'b' : reverse ? U'r' : U' ';
  });
}

char AlternateCharacter(wchar_t character, bool utf8) {
  switch (character) {
    case L'─': return 'q';
    case L'│': return 'x';
    case L'┌': return 'l';
    case L'┐': return 'k';
    case L'└': return 'm';
    case L'┘': return 'j';
    default: break;
  }
  // Zero tells the caller to draw the character itself.
  if (utf8) return 0;
  switch (character) {
    case L'▲': return '-';
    case L'▼': return '.';
    case L'◄': return ',';
    case L'►': return '+';
    case L'░': return 'a';
    default: return 0;
  }
}

}  // namespace kvarbunya
