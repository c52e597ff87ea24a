#include "hosts/terminal/painter.h"

#include <vector>

#include "console/cp1251.h"

namespace kvarbunya {

namespace {

wchar_t WideOf(unsigned char cp1251) {
  if (cp1251 < 32 || cp1251 == 127) return L' ';
  return static_cast<wchar_t>(Cp1251ToUnicode(cp1251).value_or(U'?'));
}

std::wstring WideOf(std::string_view cp1251) {
  std::wstring out;
  for (const char c : cp1251) out += WideOf(static_cast<unsigned char>(c));
  return out;
}

cchar_t Cell(wchar_t c, attr_t attributes = A_NORMAL) {
  cchar_t cell;
  const wchar_t text[2] = {c, L'\0'};
  setcchar(&cell, text, attributes, 0, nullptr);
  return cell;
}

}  // namespace

void DrawBorder(int top, int left, int height, int width) {
  const int bottom = top + height - 1;
  const int right = left + width - 1;
  mvwadd_wch(stdscr, top, left, WACS_ULCORNER);
  mvwhline_set(stdscr, top, left + 1, WACS_HLINE, width - 2);
  mvwadd_wch(stdscr, top, right, WACS_URCORNER);
  mvwvline_set(stdscr, top + 1, left, WACS_VLINE, height - 2);
  mvwvline_set(stdscr, top + 1, right, WACS_VLINE, height - 2);
  mvwadd_wch(stdscr, bottom, left, WACS_LLCORNER);
  mvwhline_set(stdscr, bottom, left + 1, WACS_HLINE, width - 2);
  mvwadd_wch(stdscr, bottom, right, WACS_LRCORNER);
}

void DrawLabel(int row, const FrameLabel& label, attr_t attributes) {
  std::vector<cchar_t> cells;
  for (const wchar_t c : label.text) cells.push_back(Cell(c, attributes));
  mvwadd_wchnstr(stdscr, row, label.column, cells.data(), int(cells.size()));
}

void TerminalPainter::StartAfresh() {
  clearok(curscr, TRUE);
  clear_due_ = true;
}

void TerminalPainter::ClearIfDue() {
  if (!clear_due_) return;
  werase(stdscr);
  clear_due_ = false;
}

void TerminalPainter::Draw(const ConsoleWindow& window, const FrameLayout& layout) {
  ClearIfDue();
  DrawFrame(layout, window.Title());
  DrawView(window, layout);
  DrawBar(layout.vertical, true, ConsoleWindow::kRows, layout.view_rows, window.ViewTop());
  DrawBar(layout.horizontal, false, ConsoleWindow::kColumns, layout.view_columns, window.ViewLeft());
  if (layout.vertical.shown && layout.horizontal.shown) {
    const cchar_t blank = Cell(L' ');
    mvwadd_wch(stdscr, layout.horizontal.row, layout.vertical.column, &blank);
  }
  const int row = window.CursorRow() - window.ViewTop();
  const int column = window.CursorColumn() - window.ViewLeft();
  want_caret_ = window.Waiting() && row >= 0 && row < layout.view_rows && column >= 0 && column < layout.view_columns;
  if (want_caret_) wmove(stdscr, layout.view_row + row, layout.view_column + column);
}

void TerminalPainter::DrawFrame(const FrameLayout& layout, std::string_view title) {
  if (!layout.framed) return;
  DrawBorder(layout.top, layout.left, layout.height, layout.width);
  const FrameLabels labels = LabelFrame(layout, WideOf(title));
  if (labels.title) DrawLabel(layout.top, *labels.title, A_BOLD);
  DrawLabel(layout.top, FrameLabel{layout.close_column, utf8_ ? L"[×]" : L"[X]"}, A_BOLD);
  if (labels.hint) DrawLabel(layout.Bottom(), *labels.hint, A_NORMAL);
  if (labels.notice) DrawLabel(layout.Bottom(), *labels.notice, A_NORMAL);
}

void TerminalPainter::DrawView(const ConsoleWindow& window, const FrameLayout& layout) {
  std::vector<cchar_t> cells(std::size_t(layout.view_columns));
  for (int r = 0; r < layout.view_rows; ++r) {
    const int row = window.ViewTop() + r;
    for (int c = 0; c < layout.view_columns; ++c) {
      const int column = window.ViewLeft() + c;
      const bool inside = row < ConsoleWindow::kRows && column < ConsoleWindow::kColumns;
      cells[std::size_t(c)] = Cell(inside ? WideOf(window.Cell(row, column)) : L' ');
    }
    mvwadd_wchnstr(stdscr, layout.view_row + r, layout.view_column, cells.data(), layout.view_columns);
  }
}

void TerminalPainter::DrawBar(const ScrollBar& bar, bool vertical, int total, int visible, int position) {
  if (!bar.shown) return;
  const Thumb thumb = ThumbOf(bar.TrackLength(), total, visible, position);
  for (int i = 0; i < bar.length; ++i) {
    cchar_t cell;
    const int on_track = i - bar.TrackStart();
    if (bar.arrows && i == 0) {
      cell = utf8_ ? Cell(vertical ? L'▲' : L'◄') : *(vertical ? WACS_UARROW : WACS_LARROW);
    } else if (bar.arrows && i == bar.length - 1) {
      cell = utf8_ ? Cell(vertical ? L'▼' : L'►') : *(vertical ? WACS_DARROW : WACS_RARROW);
    } else if (on_track >= thumb.start && on_track < thumb.start + thumb.length) {
      cell = utf8_ ? Cell(L'█') : Cell(L' ', A_REVERSE);
    } else {
      cell = utf8_ ? Cell(L'░') : *WACS_CKBOARD;
    }
    mvwadd_wch(stdscr, vertical ? bar.row + i : bar.row, vertical ? bar.column : bar.column + i, &cell);
  }
}

void TerminalPainter::DrawErrorBox(const ErrorBoxLayout& box) {
  ClearIfDue();
  const cchar_t blank = Cell(L' ');
  for (int row = box.top; row < box.top + box.height; ++row) mvwhline_set(stdscr, row, box.left, &blank, box.width);
  if (box.width >= 2 && box.height >= 2) DrawBorder(box.top, box.left, box.height, box.width);
  const std::wstring caption = L" Ошибка ";
  if (int(caption.size()) + 2 <= box.width) {
    DrawLabel(box.top, FrameLabel{box.left + (box.width - int(caption.size())) / 2, caption}, A_BOLD);
  }
  for (std::size_t i = 0; i < box.lines.size(); ++i) {
    const std::wstring& line = box.lines[i];
    const int column = std::max(box.left, box.left + (box.width - int(line.size())) / 2);
    DrawLabel(box.top + 2 + int(i), FrameLabel{column, line.substr(0, std::size_t(box.width))}, A_NORMAL);
  }
  DrawLabel(box.button_row, FrameLabel{box.button_column, std::wstring(L"[ OK ]").substr(0, std::size_t(box.button_width))},
            A_REVERSE | A_BOLD);
  want_caret_ = false;
}

void TerminalPainter::Update() {
  if (!want_caret_ && caret_shown_) {
    curs_set(0);
    caret_shown_ = false;
  }
  wnoutrefresh(stdscr);
  doupdate();
  if (want_caret_ && !caret_shown_) {
    curs_set(1);
    caret_shown_ = true;
  }
}

}  // namespace kvarbunya
