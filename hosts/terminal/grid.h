// What the terminal console shows, as a grid of cells: a character and its attributes
// for every row and column of the terminal, and where the caret stands. The painter
// draws into it and ncurses only copies it out, so what the console shows can be
// compared as text. Pure: no terminal.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kvarbunya {

// Attributes of a cell, a bit each.
enum CellAttribute : std::uint8_t {
  kCellNormal = 0,
  kCellBold = 1,
  kCellReverse = 2,
};

struct GridCell {
  wchar_t character = L' ';
  std::uint8_t attributes = kCellNormal;
  // Always zero: a cell has no padding, and its eight bytes are all it is, to be
  // hashed and compared as one word.
  std::uint8_t unused[3] = {};

  friend bool operator==(const GridCell& a, const GridCell& b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  }
};
static_assert(sizeof(GridCell) == sizeof(std::uint64_t) &&
              std::has_unique_object_representations_v<GridCell>);

struct GridPosition {
  int row = 0;
  int column = 0;

  friend bool operator==(const GridPosition&, const GridPosition&) = default;
};

class TerminalGrid {
 public:
  // A blank grid; sizes below zero count as zero.
  TerminalGrid(int rows, int columns);

  // Blank again, `rows` x `columns` and no caret, in the room the grid has where it
  // is the same size: a picture a key is painted, into the grid of one before.
  void Reset(int rows, int columns);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // A cell on the grid; anything off it reads as a blank.
  GridCell At(int row, int column) const;
  const GridCell* Row(int row) const { return &cells_[Index(row, 0)]; }
  GridCell* Row(int row) { return &cells_[Index(row, 0)]; }

  // Drawing is clipped to the grid: what falls off it is left out.
  void Put(int row, int column, wchar_t character, std::uint8_t attributes = kCellNormal) {
    if (Inside(row, column)) cells_[Index(row, column)] = {character, attributes};
  }
  void PutText(int row, int column, std::wstring_view text, std::uint8_t attributes = kCellNormal);
  // A rectangle of blanks.
  void Fill(int top, int left, int height, int width, GridCell cell = {});
  // A line-drawn rectangle; the inside is left as it is.
  void DrawBorder(int top, int left, int height, int width);

  // Where the caret shows; none when it is hidden.
  const std::optional<GridPosition>& Caret() const { return caret_; }
  void SetCaret(std::optional<GridPosition> caret) { caret_ = caret; }

  // The rows as UTF-8 text, one line each with its trailing blanks left out.
  std::string ToString() const;
  // The rows' attributes, a character a cell: ' ' normal, 'b' bold, 'r' reverse,
  // 'R' both; trailing blanks left out.
  std::string AttributesToString() const;

  friend bool operator==(const TerminalGrid&, const TerminalGrid&) = default;

 private:
  std::size_t Index(int row, int column) const {
    return std::size_t(row) * std::size_t(columns_) + std::size_t(column);
  }
  bool Inside(int row, int column) const {
    return row >= 0 && row < rows_ && column >= 0 && column < columns_;
  }

  int rows_;
  int columns_;
  std::vector<GridCell> cells_;
  std::optional<GridPosition> caret_;
};

// The letter of the terminal's alternate character set (ncurses' ACS_* names) that
// draws `character` where it should go through that set: the box lines always, so
// that terminals without Unicode line drawing still get lines; arrows and the shaded
// track only where the locale cannot encode them (`utf8` false). 0 for every other
// character.
char AlternateCharacter(wchar_t character, bool utf8);

}  // namespace kvarbunya
