// Text selected with the mouse, as a terminal selects it: from the cell where the
// button went down to the cell under the pointer, row after row in reading order, in
// the frame's rows and columns of text (so that it stays on its text while the view
// scrolls). Pure: positions in, cells and text out.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "hosts/window/layout.h"

namespace kvarbunya {

struct CellPosition {
  int row = 0;
  int column = 0;
  bool operator==(const CellPosition&) const = default;
  auto operator<=>(const CellPosition&) const = default;
};

// The buffer's cell under the drawable's pixel (x, y), for a view that shows `view`:
// outside the text, the nearest cell the view shows.
CellPosition CellAt(const WindowLayout& layout, const ViewState& view, int x, int y);

struct Selection {
  CellPosition anchor;  // where the drag began
  CellPosition end;     // where the pointer is

  CellPosition First() const { return anchor < end ? anchor : end; }
  CellPosition Last() const { return anchor < end ? end : anchor; }
  bool Contains(int row, int column) const {
    const CellPosition cell{row, column};
    return cell >= First() && cell <= Last();
  }
};

// The selection after every row of the buffer moved up `rows` times: on the same text,
// cut at the buffer's top; nullopt once all of its text has gone.
std::optional<Selection> Scrolled(const Selection& selection, int rows);

// The selected text: each row's part, its trailing blanks cut, the rows joined by
// "\n". `row_text` gives a buffer row's characters (its trailing blanks may be cut).
std::string SelectedText(const Selection& selection, const std::function<std::string(int)>& row_text);

}  // namespace kvarbunya
