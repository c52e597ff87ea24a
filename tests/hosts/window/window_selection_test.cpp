// The mouse's selection: the cells under a drag, and the text they hold.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/console_window.h"
#include "hosts/window/selection.h"

namespace kvarbunya {
namespace {

// Checks the mouse selection in three steps: a pointer position becomes a buffer cell, two such
// cells span a run of text in reading order, and that run is turned into a string. A selection
// holds buffer rows and columns, not pixels, so it has to be shifted when the buffer's rows move
// up, and it ceases to exist once its last row has gone. Both end cells belong to the selection.
// The functions are called directly with literal values, so no window or font is needed.
constexpr PixelSize kCell{10, 19};
constexpr int kBar = 16;

TEST(WindowSelection, TheCellUnderThePointer) {
  // Text from (5, 9), 20 rows by 58 columns shown, the view scrolled to row 10, column 3.
  const WindowLayout l = LayOutWindow({16 + 10 + 580, 16 + 18 + 380}, kCell, kBar);
  ASSERT_EQ(l.text, (PixelRect{5, 9, 580, 380}));
  const ViewState view{10, 3, 20, 58};
  struct Case {
    const char* what;
    int x, y;
    CellPosition cell;
  };
  // The margin comes off first, then the cell size divides, then the view's origin is added: x 15
  // gives (15 - 5) / 10 = 1, column 3 + 1 = 4. Points outside the text take the nearest cell
  // shown, so the furthest is row 10 + 19, column 3 + 57.
  const Case cases[] = {
      {"the first cell", 5, 9, {10, 3}},
      {"the first cell's last pixel", 14, 27, {10, 3}},
      {"the next cell along", 15, 27, {10, 4}},
      {"the next row", 14, 28, {11, 3}},
      {"the margin, left and top", 0, 0, {10, 3}},
      {"the last cell shown", 5 + 579, 9 + 379, {29, 60}},
      {"past the text, on the bars", 2000, 2000, {29, 60}},
      {"left of the text, low down", -5, 9 + 19 * 7 + 3, {17, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CellAt(l, view, c.x, c.y), c.cell);
  }
}

TEST(WindowSelection, FromThePressToThePointerInReadingOrder) {
  const Selection forward{{2, 5}, {4, 1}};
  const Selection backward{{4, 1}, {2, 5}};
  for (const Selection& s : {forward, backward}) {
    EXPECT_EQ(s.First(), (CellPosition{2, 5}));
    EXPECT_EQ(s.Last(), (CellPosition{4, 1}));
    EXPECT_FALSE(s.Contains(2, 4));
    EXPECT_TRUE(s.Contains(2, 5));
    EXPECT_TRUE(s.Contains(2, ConsoleWindow::kColumns - 1));  // the rest of the first row
    EXPECT_TRUE(s.Contains(3, 0));                            // every cell of the rows between
    EXPECT_TRUE(s.Contains(4, 1));
    EXPECT_FALSE(s.Contains(4, 2));
    EXPECT_FALSE(s.Contains(1, 50));
  }
}

TEST(WindowSelection, ItStaysOnItsTextAsRowsMoveUp) {
  struct Case {
    const char* what;
    Selection selection;
    int rows;
    std::optional<Selection> scrolled;
  };
  // Rows are subtracted from both ends. An end pushed above row 0 becomes {0, 0}, column included:
  // up 6, {5, 3} would be row -1.
  const Case cases[] = {
      {"no move", {{5, 3}, {7, 2}}, 0, Selection{{5, 3}, {7, 2}}},
      {"up two", {{5, 3}, {7, 2}}, 2, Selection{{3, 3}, {5, 2}}},
      {"its first row gone: cut at the top", {{7, 2}, {5, 3}}, 6, Selection{{1, 2}, {0, 0}}},
      {"its last row at the top", {{5, 3}, {7, 2}}, 7, Selection{{0, 0}, {0, 2}}},
      {"all of it gone", {{5, 3}, {7, 2}}, 8, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<Selection> got = Scrolled(c.selection, c.rows);
    // Must stop the test on a mismatch, since the expected value is dereferenced below whenever a
    // result came back.
    ASSERT_EQ(got.has_value(), c.scrolled.has_value());
    if (got) {
      // Anchor and end are compared separately, so a backward drag must stay backward after the
      // move.
      EXPECT_EQ(got->anchor, c.scrolled->anchor);
      EXPECT_EQ(got->end, c.scrolled->end);
    }
  }
}

TEST(WindowSelection, TheSelectedText) {
  const std::vector<std::string> rows = {
      "        \xCA\xC2\xC0\xD0\xC1\xD3\xCD\xDF",  // "        КВАРБУНЯ" in CP1251
      "Who are you?",
      "",
      "1. Yes   2. No",
  };
  // Rows past the last one read as empty, so selecting rows 5 and 6 gives just the line break
  // between them.
  const auto row_text = [&](int row) {
    return row < int(rows.size()) ? rows[std::size_t(row)] : std::string();
  };
  struct Case {
    const char* what;
    Selection selection;
    std::string text;
  };
  const Case cases[] = {
      {"one cell", {{1, 0}, {1, 0}}, "W"},
      {"a word, dragged backwards", {{1, 6}, {1, 4}}, "are"},
      {"past the end of a line: no trailing blanks", {{1, 8}, {1, 100}}, "you?"},
      {"blanks only", {{1, 30}, {1, 40}}, ""},
      {"a word and the blanks after it", {{3, 0}, {3, 7}}, "1. Yes"},
      {"three rows, an empty one between", {{1, 8}, {3, 1}}, "you?\n\n1."},
      {"the title row, leading blanks kept", {{0, 0}, {0, 116}}, "        \xCA\xC2\xC0\xD0\xC1\xD3\xCD\xDF"},
      {"below the text", {{5, 0}, {6, 116}}, "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SelectedText(c.selection, row_text), c.text);
  }
}

}  // namespace
}  // namespace kvarbunya
