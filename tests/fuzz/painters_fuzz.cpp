// The console model's reading side and what the consoles paint from it, at any size:
// the window written to, scrolled and resized by the bytes, then read cell by cell and
// row by row, presented at a terminal's view size and painted as the terminal console
// paints the frame (the frame, the view, the bar, the caret, the error box) on terminals
// of any size, and laid out as the desktop window
// lays it out in drawables of any size. Nothing may fall outside its bounds, and the
// caret, where it shows, is inside the view.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/console_window.h"
#include "console/cp1251.h"
#include "console/presenter.h"
#include "console/story_text.h"
#include "hosts/terminal/layout.h"
#include "hosts/terminal/picture.h"
#include "tests/fuzz/fuzz_host.h"
#ifdef KV_FUZZ_WINDOW_LAYOUT
#include "hosts/window/layout.h"
#endif

namespace {

using namespace kvarbunya;

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return next_ >= size_; }
  std::uint8_t Next() { return next_ < size_ ? data_[next_++] : 0; }
  int Between(int low, int high) { return low + Next() % (high - low + 1); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
};

// The terminal's picture of the window, and the picture painted before it, if any.
struct Painted {
  Presenter presenter;
  std::optional<TerminalPicture> before;
};

void CheckTerminal(const ConsoleWindow& window, int rows, int columns, bool with_box, bool utf8,
                   Painted& painted);

// Events from the same bytes: scrolls, resizes to any size (nonsense ones too), keys;
// and, while the window waits with its caret, a look at the terminal's picture of it.
class BytesHost : public ConsoleHost {
 public:
  explicit BytesHost(Bytes& bytes) : bytes_(bytes) {}
  void LineWritten(const StoryLine&) override {}
  std::optional<HostEvent> PollEvent() override { return std::nullopt; }
  HostEvent WaitEvent(WaitKind) override {
    if (bytes_.Empty()) return HostEvent::Close();
    switch (bytes_.Next() % 4) {
      case 0: return HostEvent::Scroll(static_cast<ScrollCommand>(bytes_.Next() % 8));
      case 1: return HostEvent::Resize(bytes_.Between(-2, 300), bytes_.Between(-2, 300));
      case 2: {
        const int rows = bytes_.Between(1, 120);
        const int columns = bytes_.Between(1, 250);
        KV_FUZZ_CHECK(window() != nullptr && window()->Waiting(), "a wait without the caret");
        Painted fresh;
        CheckTerminal(*window(), rows, columns, false, (bytes_.Next() & 1) != 0, fresh);
        return HostEvent::Scroll(ScrollCommand::kTop);
      }
      default: return HostEvent::Key('x');
    }
  }
  void ReportError(const RunTimeError&) override {}

 private:
  Bytes& bytes_;
};

void CheckReading(const ConsoleWindow& window) {
  for (int row = 0; row < ConsoleWindow::kRows; ++row) {
    const std::string text = window.RowText(row);
    KV_FUZZ_CHECK(text.size() <= std::size_t{ConsoleWindow::kColumns}, text);
    KV_FUZZ_CHECK(text.empty() || text.back() != ' ', text);  // trailing blanks removed
    for (int column = 0; column < ConsoleWindow::kColumns; ++column) {
      const unsigned char cell = window.Cell(row, column);
      const unsigned char in_text =
          std::size_t(column) < text.size() ? static_cast<unsigned char>(text[column]) : ' ';
      KV_FUZZ_CHECK(cell == in_text, text);
    }
  }
  KV_FUZZ_CHECK(window.ViewTop() >= 0 && window.ViewTop() + window.ViewRows() <= ConsoleWindow::kRows,
                "view top");
  KV_FUZZ_CHECK(window.ViewLeft() >= 0 && window.ViewLeft() + window.ViewColumns() <= ConsoleWindow::kColumns,
                "view left");
}

bool Inside(int row, int column, int top, int left, int height, int width) {
  return row >= top && row < top + height && column >= left && column < left + width;
}

void CheckBar(const ScrollBar& bar, bool vertical, int rows, int columns) {
  if (!bar.shown) return;
  const int last_row = vertical ? bar.row + bar.length - 1 : bar.row;
  const int last_column = vertical ? bar.column : bar.column + bar.length - 1;
  KV_FUZZ_CHECK(bar.length > 0 && bar.TrackLength() >= 0, "a bar's length");
  KV_FUZZ_CHECK(Inside(bar.row, bar.column, 0, 0, rows, columns), "a bar's start");
  KV_FUZZ_CHECK(Inside(last_row, last_column, 0, 0, rows, columns), "a bar's end");
}

void CheckTerminal(const ConsoleWindow& window, int rows, int columns, bool with_box, bool utf8,
                   Painted& painted) {
  const FrameLayout layout = LayOutFrame(rows, columns);
  const std::string size = std::to_string(rows) + " x " + std::to_string(columns);
  if (layout.view_rows > 0 && layout.view_columns > 0) {
    KV_FUZZ_CHECK(layout.view_row >= 0 && layout.view_row + layout.view_rows <= rows, size);
    KV_FUZZ_CHECK(layout.view_column >= 0 && layout.view_column + layout.view_columns <= columns, size);
    KV_FUZZ_CHECK(layout.view_rows <= ConsoleWindow::kRows && layout.view_columns <= ConsoleWindow::kColumns,
                  size);
  }
  CheckBar(layout.vertical, true, rows, columns);
  const FrameLabels labels = LabelFrame(layout, L"Кварбуня. Версия 1.5");
  for (const auto& label : {labels.title, labels.hint, labels.notice}) {
    if (!label) continue;
    KV_FUZZ_CHECK(label->column >= 0 && label->column + int(label->text.size()) <= columns, size);
  }

  std::optional<ErrorBoxLayout> box;
  if (with_box) {
    box = LayOutErrorBox(rows, columns, L"Runtime error 101 at 0001:0002.");
    if (box->height > 0 && box->width > 0) {
      KV_FUZZ_CHECK(box->top >= 0 && box->top + box->height <= rows, size);
      KV_FUZZ_CHECK(box->left >= 0 && box->left + box->width <= columns, size);
    }
  }
  // The frame the console presents at the view's size, its text flowed where that is
  // narrower than the buffer.
  painted.presenter.Resize(layout.view_rows, layout.view_columns);
  const Frame& frame =
      painted.presenter.Make(window, window.Waiting() ? FrameState::kWaiting : FrameState::kPlaying);
  const FrameChange& change = painted.presenter.Change();
  KV_FUZZ_CHECK(frame.flowed == layout.narrow, size);
  TerminalPicture picture = PaintPicture(rows, columns, &frame, layout, box ? &*box : nullptr, utf8);
  KV_FUZZ_CHECK(picture.grid.Rows() == rows && picture.grid.Columns() == columns, size);
  if (const auto caret = picture.grid.Caret(); caret && !box) {
    // The caret is the frame's cursor, inside the view.
    KV_FUZZ_CHECK(window.Waiting(), size);
    KV_FUZZ_CHECK(Inside(caret->row, caret->column, layout.view_row, layout.view_column, layout.view_rows,
                         layout.view_columns),
                  size);
    KV_FUZZ_CHECK(caret->row - layout.view_row + frame.top == frame.cursor_row &&
                      caret->column - layout.view_column + frame.left == frame.cursor_column,
                  size);
  }
  if (const auto& view = picture.view) {
    KV_FUZZ_CHECK(view->first_row >= 0 && view->first_row + view->rows <= rows, size);
  }
  if (painted.before) {
    const TerminalScroll scroll = CheapestScroll(
        *painted.before, picture, ViewChange{!change.afresh, change.view_shift, change.view_rows});
    if (scroll.shift != 0) {
      KV_FUZZ_CHECK(scroll.first_row >= 0 && scroll.rows > 0 && scroll.first_row + scroll.rows <= rows, size);
      KV_FUZZ_CHECK(scroll.shift < scroll.rows && -scroll.shift < scroll.rows, size);
    }
  }
  painted.before = std::move(picture);
}

#ifdef KV_FUZZ_WINDOW_LAYOUT
bool InsideRect(const PixelRect& inner, PixelSize outer) {
  return inner.width >= 0 && inner.height >= 0 && inner.x >= 0 && inner.y >= 0 &&
         inner.x + inner.width <= outer.width && inner.y + inner.height <= outer.height;
}

void CheckWindowLayout(const ConsoleWindow& window, Bytes& bytes) {
  // A drawable is at least a pixel each way; its bars may be thicker than it is.
  const PixelSize size{1 + bytes.Between(0, 255) * 8 + bytes.Between(0, 7),
                       1 + bytes.Between(0, 255) * 4 + bytes.Between(0, 3)};
  const PixelSize cell{bytes.Between(1, 40), bytes.Between(1, 80)};
  const int bar = bytes.Between(0, 64);
  const WindowLayout layout = LayOutWindow(size, cell, bar);
  const std::string detail = std::to_string(size.width) + " x " + std::to_string(size.height);
  KV_FUZZ_CHECK(InsideRect(layout.view, size), detail);
  KV_FUZZ_CHECK(layout.view_rows >= 1 && layout.view_rows <= ConsoleWindow::kRows, detail);
  KV_FUZZ_CHECK(layout.view_columns >= 1 && layout.view_columns <= ConsoleWindow::kColumns, detail);
  KV_FUZZ_CHECK(InsideRect(layout.vertical.rect, size) && InsideRect(layout.horizontal.rect, size), detail);
  KV_FUZZ_CHECK(InsideRect(layout.corner, size), detail);
  const ViewState view{window.ViewTop(), window.ViewLeft(), window.ViewRows(), window.ViewColumns()};
  for (const BarLayout* b : {&layout.vertical, &layout.horizontal}) {
    const int total = b->vertical ? ConsoleWindow::kRows : ConsoleWindow::kColumns;
    const int visible = b->vertical ? view.rows : view.columns;
    const int position = b->vertical ? view.top : view.left;
    const Thumb thumb = ThumbOf(*b, total, visible, position);
    if (b->TrackLength() > 0) {
      KV_FUZZ_CHECK(thumb.start >= 0 && thumb.length >= 0 && thumb.start + thumb.length <= b->TrackLength(),
                    detail);
    }
  }
  // The mouse anywhere on the drawable: only scroll commands come of it.
  BarMouse mouse;
  const int x = bytes.Between(0, 255) * std::max(size.width, 1) / 256;
  const int y = bytes.Between(0, 255) * std::max(size.height, 1) / 256;
  for (const HostEvent& event : mouse.Press(layout, view, x, y)) {
    KV_FUZZ_CHECK(event.type == HostEvent::Type::kScroll, detail);
  }
  for (const HostEvent& event :
       mouse.Motion(layout, view, bytes.Between(-50, 300), bytes.Between(-50, 300))) {
    KV_FUZZ_CHECK(event.type == HostEvent::Type::kScroll, detail);
  }
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes bytes(data, size);
  BytesHost host(bytes);
  ConsoleWindow window(host);
  Painted painted;
  try {
    while (!bytes.Empty()) {
      switch (bytes.Next() % 5) {
        case 0: {  // a line of up to 103 characters of CP1251, wrapped where it is longer than a row
          std::string line;
          for (int n = bytes.Between(0, 103); n > 0; --n) {
            const auto c = static_cast<char>(bytes.Between(32, 255));
            if (Cp1251ToUnicode(static_cast<unsigned char>(c))) line += c;
          }
          window.WriteLine(line);
          break;
        }
        case 1:  // a wait for a key: scrolls and resizes come before it
          window.WaitForKey();
          break;
        case 2:
        case 3: {
          const int rows = bytes.Between(1, 120);
          const int columns = bytes.Between(1, 250);
          const std::uint8_t how = bytes.Next();
          CheckTerminal(window, rows, columns, (how & 1) != 0, (how & 2) != 0, painted);
          break;
        }
        default:
#ifdef KV_FUZZ_WINDOW_LAYOUT
          CheckWindowLayout(window, bytes);
#endif
          break;
      }
      CheckReading(window);
    }
  } catch (const WindowClosed&) {
    // The bytes ran out during a wait.
  }
  CheckReading(window);
  return 0;
}
