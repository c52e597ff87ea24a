#include "hosts/terminal/painter.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "hosts/terminal/terminfo.h"

namespace kvarbunya {

namespace {

bool HasFlag(const char* name) { return tigetflag(name) > 0; }

void Send(const char* sequence) { SendThroughCurses(sequence); }

// The capability `single` done `count` times: its counted form `counted` where the
// terminal has one, else the single one again and again.
void SendRepeated(const char* counted, const char* single, int count) {
  if (const char* many = TerminfoString(counted); many != nullptr && count > 1) {
    Send(tiparm(many, count));
    return;
  }
  for (int i = 0; i < count; ++i) Send(single);
}

// A cell as curses holds it. The cell is filled in directly rather than through
// setcchar: every character the grid holds takes one column, which is all setcchar
// would check, and painting does this for every cell that changed.
cchar_t CursesCell(const GridCell& cell, bool utf8) {
  attr_t attributes = A_NORMAL;
  if ((cell.attributes & kCellBold) != 0) attributes |= A_BOLD;
  if ((cell.attributes & kCellReverse) != 0) attributes |= A_REVERSE;
  cchar_t out{};
  if (const char letter = AlternateCharacter(cell.character, utf8); letter != 0) {
    out = *NCURSES_WACS(letter);
    out.attr |= attributes;
    return out;
  }
  out.attr = attributes;
  out.chars[0] = cell.character;
  return out;
}

// How many cells alike between two runs of cells that differ are copied with them, the
// runs as one: curses takes about as long to copy that many as to start another copy.
constexpr int kCopyGap = 4;

// Sets rows [top, bottom] of `window` to scroll by `shift`, its cells and nothing else.
void ScrollCells(WINDOW* window, int top, int bottom, int shift) {
  scrollok(window, TRUE);
  wsetscrreg(window, top, bottom);
  wscrl(window, shift);
  wsetscrreg(window, 0, getmaxy(window) - 1);
  scrollok(window, FALSE);
}

}  // namespace

TerminalPainter::TerminalPainter(bool utf8) : utf8_(utf8) {}

TerminalPainter::~TerminalPainter() {
  if (edge_ != nullptr) delwin(edge_);
}

void TerminalPainter::StartAfresh() {
  clearok(curscr, TRUE);
  shown_.reset();
}

void TerminalPainter::CopyOut(WINDOW* window, const GridCell* cells, int row, int first_column, int columns) {
  if (row >= getmaxy(window)) return;
  columns = std::min(columns, getmaxx(window) - first_column);
  cells_.resize(std::size_t(std::max(columns, 0)));
  for (int column = 0; column < columns; ++column)
    cells_[std::size_t(column)] = CursesCell(cells[first_column + column], utf8_);
  mvwadd_wchnstr(window, row, first_column, cells_.data(), columns);
}

bool TerminalPainter::CanScroll(int top, int bottom, int shift) {
  if (TerminfoString("csr") == nullptr || TerminfoString("cup") == nullptr || HasFlag("ndscr")) return false;
  // Text scrolled off the region could come back from the terminal's memory.
  if (shift > 0 && bottom == LINES - 1 && HasFlag("db")) return false;
  if (shift < 0 && top == 0 && HasFlag("da")) return false;
  return TerminfoString(shift > 0 ? "ind" : "ri") != nullptr;
}

void TerminalPainter::SendScroll(int top, int bottom, int shift) {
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
  if (saved) Send(save);
  Send(tiparm(region, top, bottom));
  const char* up = TerminfoString("cuu1");
  if (saved && cursor_row == from_row) {
    Send(restore);
  } else if (saved && up != nullptr && cursor_row == from_row + 1) {  // the caret's row, below the region
    Send(restore);
    Send(up);
  } else {
    Send(tiparm(address, from_row, 0));
  }
  SendRepeated(shift > 0 ? "indn" : "rin", TerminfoString(shift > 0 ? "ind" : "ri"),
               shift > 0 ? shift : -shift);
  Send(tiparm(region, 0, LINES - 1));
  Send(saved ? restore : tiparm(address, cursor_row, cursor_column));
}

bool TerminalPainter::ScrollTerminal(int top, int rows, int shift) {
  // A screen curses is about to clear, or to enter again, is no screen to scroll.
  if (isendwin() || is_cleared(curscr) || !CanScroll(top, top + rows - 1, shift)) return false;
  // The sequence waits in curses' output buffer and leaves with the update, before it.
  SendScroll(top, top + rows - 1, shift);
  const int bottom = top + rows - 1;
  // stdscr holds the last picture, newscr what curses last sent, curscr what the
  // terminal shows: each is scrolled as the terminal will be, and its rows marked
  // unchanged, so that curses compares only the rows that scroll in and the cells the
  // new picture changes, not every row of the region.
  for (WINDOW* window : {stdscr, newscr, curscr}) {
    ScrollCells(window, top, bottom, shift);
    wtouchln(window, top, rows, 0);
  }
  // curses keeps a hash of every row of both screens, and before each update scrolls
  // where the rows' hashes say text moved; scrolled behind its back, its hashes are
  // those of the rows before the scroll, and would have it scroll them again, or move
  // rows it then does not draw. wredrawln is the one call that hashes rows of curscr
  // afresh: through a window one column wide, it blanks and hashes their first cell
  // only, a hash no row of a picture has, and that cell is copied back. Each row of
  // newscr is marked changed in its first cell, for curses to hash it again, and
  // compares that cell alone.
  if (edge_ == nullptr || getmaxy(edge_) != LINES) {
    if (edge_ != nullptr) delwin(edge_);
    edge_ = newwin(LINES, 1, 0, 0);
  }
  if (edge_ == nullptr) {  // no memory for it: the rows forgotten whole, and all compared
    wredrawln(stdscr, top, rows);
    copywin(stdscr, curscr, top, 0, top, 0, bottom, getmaxx(stdscr) - 1, FALSE);
    return true;
  }
  wredrawln(edge_, top, rows);
  for (int row = top; row <= bottom; ++row) {
    // A row at a time: copywin marks every row of what it copies changed for each row
    // it changes.
    copywin(stdscr, curscr, row, 0, row, 0, row, 0, FALSE);
    cchar_t cell{};
    mvwin_wch(newscr, row, 0, &cell);
    mvwchgat(newscr, row, 0, 1, cell.attr, 0, nullptr);
  }
  return true;
}

void TerminalPainter::Show(TerminalPicture& picture, const ViewChange& change) {
  std::vector<std::uint64_t> rows = RowHashes(picture.grid);
  const bool in_place = shown_ && shown_->grid.Rows() == picture.grid.Rows() &&
                        shown_->grid.Columns() == picture.grid.Columns();
  TerminalScroll scroll;
  if (in_place) {
    scroll = CheapestScroll(*shown_, shown_rows_, picture, rows, change);
    if (scroll.shift != 0 && !ScrollTerminal(scroll.first_row, scroll.rows, scroll.shift)) scroll = {};
  }
  // stdscr holds the last picture, its rows scrolled as the terminal's were: only the
  // cells that differ from it are copied.
  const int columns = picture.grid.Columns();
  const std::vector<GridCell> blank(std::size_t(std::max(columns, 0)));
  const std::uint64_t blank_hash = in_place ? BlankRowHash(columns) : 0;
  int last_copied = -1;
  for (int row = 0; row < picture.grid.Rows(); ++row) {
    const GridCell* now = picture.grid.Row(row);
    if (!in_place) {
      CopyOut(stdscr, now, row, 0, columns);
      last_copied = row;
      continue;
    }
    const bool scrolled =
        scroll.shift != 0 && row >= scroll.first_row && row < scroll.first_row + scroll.rows;
    const int from = scrolled ? row + scroll.shift : row;
    const bool from_blank = scrolled && (from < scroll.first_row || from >= scroll.first_row + scroll.rows);
    if (rows[std::size_t(row)] == (from_blank ? blank_hash : shown_rows_[std::size_t(from)])) continue;
    const GridCell* before = from_blank ? blank.data() : shown_->grid.Row(from);
    // Each run of cells that differ is copied, with the few alike between two runs.
    for (int column = 0;;) {
      while (column < columns && now[column] == before[column]) ++column;
      if (column == columns) break;
      const int first = column;
      int end = column + 1;
      for (column = end; column < columns && column - end < kCopyGap; ++column) {
        if (now[column] != before[column]) end = column + 1;
      }
      CopyOut(stdscr, now, row, first, end - first);
      last_copied = row;
      column = end;
    }
  }
  const std::optional<GridPosition>& caret = picture.grid.Caret();
  if (caret) {
    wmove(stdscr, caret->row, caret->column);
  } else if (last_copied >= 0) {
    wmove(stdscr, last_copied, 0);  // the hidden cursor rests where a row starts: a carriage return away
  }
  if (!caret && caret_shown_) {
    curs_set(0);
    caret_shown_ = false;
  }
  wnoutrefresh(stdscr);
  // curses drops what it could not write and says nothing but errno: the terminal then
  // shows anyone's guess, and the next update draws it afresh.
  errno = 0;
  doupdate();
  const bool written = errno == 0 || errno == EINTR || errno == EAGAIN;
  if (caret && !caret_shown_) {
    curs_set(1);
    caret_shown_ = true;
  }
  if (!written) {
    StartAfresh();
    return;
  }
  if (shown_) {
    std::swap(*shown_, picture);
  } else {
    shown_ = std::move(picture);
  }
  shown_rows_ = std::move(rows);
}

}  // namespace kvarbunya
