/*
 * Paints the client area into an off-screen bitmap and copies the dirty part to the window. Paint
 * has Prepare supply a bitmap of the right size, fills it with paper, draws the rows through
 * DrawRow and then the end line. The memory DC and bitmap live from one paint to the next and are
 * replaced only when the client size changes. Colours and background mode stay set in the DC, so
 * each step sets what it needs before it draws.
 */
#include "hosts/win32_window/painter.h"

#include <algorithm>

#include "console/cp1251.h"

namespace kvarbunya::win32_window {

namespace {

constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kHover = RGB(214, 230, 250);  // the option under the pointer
constexpr COLORREF kEndLine = RGB(232, 232, 232);
constexpr COLORREF kEndEdge = RGB(200, 200, 200);

// Draws an empty string with ETO_OPAQUE, which fills the rectangle with the background colour and
// needs no brush. The DC keeps that background colour afterwards.
void Fill(HDC dc, COLORREF colour, const RECT& rect) {
  SetBkColor(dc, colour);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

RECT RectOf(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

}  // namespace

WindowPainter::~WindowPainter() {
  if (memory_ != nullptr) {
    // GDI does not delete a bitmap while a DC holds it, so the DC's first bitmap goes back in
    // before ours is deleted.
    SelectObject(memory_, old_bitmap_);
    DeleteDC(memory_);
  }
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
}

bool WindowPainter::Prepare(HDC target, PixelSize client) {
  if (memory_ == nullptr) {
    memory_ = CreateCompatibleDC(target);
    if (memory_ == nullptr) return false;
  }
  if (bitmap_ != nullptr && size_ == client) return true;
  // Made compatible with the target, not with memory_: a new memory DC holds a monochrome bitmap,
  // and one made to match it would have no colours.
  HBITMAP bitmap = CreateCompatibleBitmap(target, std::max(client.width, 1), std::max(client.height, 1));
  if (bitmap == nullptr) return false;
  // Selecting the new bitmap releases the one before, which may then be deleted. The very first
  // `previous` is the DC's own and is kept for the destructor.
  const HGDIOBJ previous = SelectObject(memory_, bitmap);
  if (bitmap_ == nullptr) {
    old_bitmap_ = previous;
  } else {
    DeleteObject(bitmap_);
  }
  bitmap_ = bitmap;
  size_ = client;
  return true;
}

void WindowPainter::DrawRow(const PaintInput& input, int view_row) {
  const Frame& frame = *input.frame;
  const TextLayout& layout = input.layout;
  const int row = input.corner.top + view_row;
  if (row < 0 || row >= frame.TextRows()) return;
  const std::string_view text = frame.Text(row);
  const int left = input.corner.left;
  const int y = layout.CellY(view_row);
  // Drawn before the test for short rows below, so an option's ground also covers a row whose text
  // is scrolled out to the left.
  if (input.hover != nullptr && row >= input.hover->first_row &&
      row < input.hover->first_row + input.hover->rows) {
    // The option's whole width, from the row's first cell to the text's edge.
    Fill(memory_, kHover, RectOf(layout.text.x, y, layout.text.width, layout.cell.height));
  }
  if (std::size_t(left) >= text.size()) return;
  const std::string_view shown = text.substr(std::size_t(left), std::size_t(layout.columns));
  wide_.clear();
  for (const char c : shown) {
    // One wide character for each byte, even one CP1251 does not define, so that an index in wide_
    // is also a column of the view.
    wide_ += static_cast<wchar_t>(Cp1251ToUnicode(static_cast<unsigned char>(c)).value_or(U'\uFFFD'));
  }
  // Explicit advances put each character at its cell's start, whatever width the font gives it.
  advances_.assign(wide_.size(), layout.cell.width);
  SetTextColor(memory_, kInk);
  SetBkMode(memory_, TRANSPARENT);
  ExtTextOutW(memory_, layout.text.x, y, 0, nullptr, wide_.data(), UINT(wide_.size()), advances_.data());
  if (input.selection == nullptr) return;
  // The selected cells of the row, in paper on ink.
  const Selection& selection = *input.selection;
  if (row < selection.First().row || row > selection.Last().row) return;
  // Buffer columns become view columns: with `left` 10, a selection from column 12 to 15 covers 2
  // to 5, four cells. A row between the first and the last is taken whole.
  const int first = row == selection.First().row ? selection.First().column - left : 0;
  const int last = row == selection.Last().row ? selection.Last().column - left : int(wide_.size()) - 1;
  const int from = std::max(first, 0);
  const int to = std::min(last, int(wide_.size()) - 1);
  // Nothing to show when the selected part lies outside the view or past the row's end.
  if (from > to) return;
  const RECT span = RectOf(layout.CellX(from), y, (to - from + 1) * layout.cell.width, layout.cell.height);
  SetBkMode(memory_, OPAQUE);
  SetBkColor(memory_, kInk);
  SetTextColor(memory_, kPaper);
  // Redraws the same characters over their first drawing, clipped so that no glyph reaches a
  // neighbouring cell. The advances are all equal, so they need no shift by `from`.
  ExtTextOutW(memory_, span.left, y, ETO_OPAQUE | ETO_CLIPPED, &span, wide_.data() + from,
              UINT(to - from + 1), advances_.data());
}

void WindowPainter::Paint(HDC target, const RECT& dirty, PixelSize client, const PaintInput& input) {
  if (!Prepare(target, client)) {
    // No memory for the bitmap: paper, and the next frame tries again.
    Fill(target, kPaper, dirty);
    return;
  }
  Fill(memory_, kPaper, RectOf(0, 0, client.width, client.height));
  if (input.frame != nullptr && input.font != nullptr) {
    const HGDIOBJ before = SelectObject(memory_, input.font);
    const TextLayout& layout = input.layout;
    // The rows in view, and the one the client area's edge cuts through.
    const int bottom = layout.end_line.height > 0 ? layout.end_line.y : client.height;
    // Keeps a row cut by the bottom edge from running into the end line.
    const HRGN clip = CreateRectRgn(0, 0, client.width, bottom);
    SelectClipRgn(memory_, clip);
    // At most one row beyond layout.rows. With 16-pixel cells, text.y 8 and bottom 690, 42 rows
    // are whole and a 43rd is cut at the edge. The division relies on LayOutText keeping the cell
    // at least 1 high.
    const int rows =
        std::min(layout.rows + 1, (bottom - layout.text.y + layout.cell.height - 1) / layout.cell.height);
    for (int row = 0; row < rows; ++row) DrawRow(input, row);
    SelectClipRgn(memory_, nullptr);
    if (clip != nullptr) DeleteObject(clip);
    if (layout.end_line.height > 0) {
      const PixelRect& end = layout.end_line;
      Fill(memory_, kEndLine, RectOf(end.x, end.y, end.width, end.height));
      Fill(memory_, kEndEdge, RectOf(end.x, end.y, end.width, 1));
      SetBkMode(memory_, TRANSPARENT);
      SetTextColor(memory_, kInk);
      const int x = layout.cell.width;
      const int y = end.y + (end.height - layout.cell.height) / 2;
      RECT clip_end = RectOf(end.x, end.y, end.width, end.height);
      ExtTextOutW(memory_, x, y, ETO_CLIPPED, &clip_end, input.end_text.data(), UINT(input.end_text.size()),
                  nullptr);
    }
    // Takes the caller's font out of the DC, since a font still selected cannot be deleted.
    SelectObject(memory_, before);
  }
  BitBlt(target, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top, memory_,
         dirty.left, dirty.top, SRCCOPY);
}

}  // namespace kvarbunya::win32_window
