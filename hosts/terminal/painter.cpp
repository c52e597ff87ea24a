#include "hosts/terminal/painter.h"

#include <algorithm>
#include <string>
#include <vector>

#include "hosts/posix/write_all.h"
#include "hosts/terminal/terminfo.h"

namespace kvarbunya {

namespace {

bool HasFlag(const char* name) { return tigetflag(name) > 0; }

void Append(std::string& out, const char* sequence) { AppendTerminfo(out, sequence); }

// The capability `single` done `count` times: its counted form `counted` where the
// terminal has one, else the single one again and again.
void AppendRepeated(std::string& out, const char* counted, const char* single, int count) {
  if (const char* many = TerminfoString(counted); many != nullptr && count > 1) {
    Append(out, tiparm(many, count));
    return;
  }
  for (int i = 0; i < count; ++i) Append(out, single);
}

cchar_t CursesCell(const GridCell& cell, bool utf8) {
  attr_t attributes = A_NORMAL;
  if ((cell.attributes & kCellBold) != 0) attributes |= A_BOLD;
  if ((cell.attributes & kCellReverse) != 0) attributes |= A_REVERSE;
  cchar_t out;
  if (const char letter = AlternateCharacter(cell.character, utf8); letter != 0) {
    wchar_t text[CCHARW_MAX + 1] = {};
    attr_t line_attributes = A_NORMAL;
    short pair = 0;
    getcchar(NCURSES_WACS(letter), text, &line_attributes, &pair, nullptr);
    setcchar(&out, text, line_attributes | attributes, pair, nullptr);
    return out;
  }
  const wchar_t text[2] = {cell.character, L'\0'};
  setcchar(&out, text, attributes, 0, nullptr);
  return out;
}

}  // namespace

TerminalPainter::TerminalPainter(bool utf8, int output_fd) : utf8_(utf8), output_fd_(output_fd) {}

void TerminalPainter::StartAfresh() {
  clearok(curscr, TRUE);
  shown_.reset();
}

void TerminalPainter::CopyOut(const TerminalGrid& grid, WINDOW* window, int first_row, int rows) const {
  const int columns = std::min(grid.Columns(), getmaxx(window));
  const int end = std::min({first_row + rows, grid.Rows(), getmaxy(window)});
  std::vector<cchar_t> cells(std::size_t(std::max(columns, 0)));
  for (int row = std::max(first_row, 0); row < end; ++row) {
    const GridCell* source = grid.Row(row);
    for (int column = 0; column < columns; ++column)
      cells[std::size_t(column)] = CursesCell(source[column], utf8_);
    mvwadd_wchnstr(window, row, 0, cells.data(), columns);
  }
}

bool TerminalPainter::CanScroll(int top, int bottom, int shift) {
  if (TerminfoString("csr") == nullptr || TerminfoString("cup") == nullptr || HasFlag("ndscr")) return false;
  // Text scrolled off the region could come back from the terminal's memory.
  if (shift > 0 && bottom == LINES - 1 && HasFlag("db")) return false;
  if (shift < 0 && top == 0 && HasFlag("da")) return false;
  return TerminfoString(shift > 0 ? "ind" : "ri") != nullptr;
}

std::string TerminalPainter::ScrollSequence(int top, int bottom, int shift) {
  const char* region = TerminfoString("csr");
  const char* address = TerminfoString("cup");
  // Where the cursor is: the last update left it where curses' screen says.
  const int cursor_row = getcury(curscr);
  const int cursor_column = getcurx(curscr);
  // Setting the region leaves the cursor anywhere; where the terminal can save it and
  // it stands on the row to scroll from, or just below it, it is saved and put back.
  const int from_row = shift > 0 ? bottom : top;
  const char* save = TerminfoString("sc");
  const char* restore = TerminfoString("rc");
  const bool saved = save != nullptr && restore != nullptr;
  std::string sequence;
  if (saved) Append(sequence, save);
  Append(sequence, tiparm(region, top, bottom));
  const char* up = TerminfoString("cuu1");
  if (saved && cursor_row == from_row) {
    Append(sequence, restore);
  } else if (saved && up != nullptr && cursor_row == from_row + 1) {  // the caret's row, below the region
    Append(sequence, restore);
    Append(sequence, up);
  } else {
    Append(sequence, tiparm(address, from_row, 0));
  }
  AppendRepeated(sequence, shift > 0 ? "indn" : "rin", TerminfoString(shift > 0 ? "ind" : "ri"),
                 shift > 0 ? shift : -shift);
  Append(sequence, tiparm(region, 0, LINES - 1));
  Append(sequence, saved ? restore : tiparm(address, cursor_row, cursor_column));
  return sequence;
}

void TerminalPainter::TellCursesScrolled(int top, int rows, int shift) {
  const int cursor_row = getcury(curscr);
  const int cursor_column = getcurx(curscr);
  // wredrawln makes curses forget the rows, and with them what its line matcher knew
  // of them, which would otherwise scroll them again.
  TerminalGrid scrolled = shown_->grid;
  const int bottom = top + rows - 1;
  for (int row = top; row <= bottom; ++row) {
    const int from = row + shift;
    for (int column = 0; column < scrolled.Columns(); ++column) {
      const GridCell cell = from >= top && from <= bottom ? shown_->grid.At(from, column) : GridCell{};
      scrolled.Put(row, column, cell.character, cell.attributes);
    }
  }
  wredrawln(stdscr, top, rows);
  CopyOut(scrolled, curscr, top, rows);
  wmove(curscr, cursor_row, cursor_column);
}

bool TerminalPainter::ScrollTerminal(int top, int rows, int shift) {
  if (!CanScroll(top, top + rows - 1, shift)) return false;
  // curses' own output is all sent by now: this reaches the terminal before the update.
  if (posix::WriteAll(output_fd_, ScrollSequence(top, top + rows - 1, shift)) !=
      posix::WriteResult::kWritten) {
    StartAfresh();  // what the terminal shows now is anyone's guess
    return false;
  }
  TellCursesScrolled(top, rows, shift);
  return true;
}

void TerminalPainter::Show(TerminalPicture picture) {
  std::vector<std::uint64_t> rows = RowHashes(picture.grid);
  const bool in_place = shown_ && shown_->grid.Rows() == picture.grid.Rows() &&
                        shown_->grid.Columns() == picture.grid.Columns();
  if (in_place) {
    if (const TerminalScroll scroll = CheapestScroll(*shown_, shown_rows_, picture, rows);
        scroll.shift != 0) {
      ScrollTerminal(scroll.first_row, scroll.rows, scroll.shift);
    }
  }
  // curses' screen holds the last picture: only the rows that differ from it are copied,
  // unless a scroll that failed left everything to be drawn afresh.
  const bool changes_only = in_place && shown_.has_value();
  for (int row = 0; row < picture.grid.Rows(); ++row) {
    if (!changes_only || rows[std::size_t(row)] != shown_rows_[std::size_t(row)])
      CopyOut(picture.grid, stdscr, row, 1);
  }
  const std::optional<GridPosition>& caret = picture.grid.Caret();
  if (caret) wmove(stdscr, caret->row, caret->column);
  if (!caret && caret_shown_) {
    curs_set(0);
    caret_shown_ = false;
  }
  wnoutrefresh(stdscr);
  doupdate();
  if (caret && !caret_shown_) {
    curs_set(1);
    caret_shown_ = true;
  }
  shown_ = std::move(picture);
  shown_rows_ = std::move(rows);
}

}  // namespace kvarbunya
