// The Win32 console's pure parts besides its keys: CP1251 to UTF-16 and back, and where
// the text goes in a console's screen buffer.
#include <gtest/gtest.h>

#include <ostream>

#include "console/console_window.h"
#include "hosts/win32/layout.h"
#include "hosts/win32/text.h"

namespace kvarbunya::win32 {
namespace {

// Running over all 256 values shows that the round trip loses nothing and so that no two assigned
// bytes share a UTF-16 unit. Byte 0x98 is the exception: it becomes the replacement character
// U+FFFD, which has no way back.
TEST(Cp1251Utf16, EveryByteGoesThereAndBack) {
  for (int byte = 0; byte < 256; ++byte) {
    const char16_t unit = Cp1251ToUtf16(static_cast<unsigned char>(byte));
    if (byte == 0x98) {
      EXPECT_EQ(unit, u'\uFFFD') << "the unassigned byte";
      EXPECT_EQ(Utf16ToCp1251(unit), std::nullopt);
      continue;
    }
    EXPECT_EQ(Utf16ToCp1251(unit), static_cast<unsigned char>(byte)) << "byte " << byte;
  }
}

TEST(Cp1251Utf16, TextIsConvertedByteForByte) {
  // "Ёж, №1" in CP1251.
  EXPECT_EQ(Cp1251ToUtf16("\xA8\xE6, \xB9\x31"), u"\u0401\u0436, \u21161");
  EXPECT_EQ(Cp1251ToUtf8("\xC2\xE0\xF1\xFF"), "Вася");
}

constexpr int kRows = ConsoleWindow::kRows;
constexpr int kColumns = ConsoleWindow::kColumns;

// Take care with the order in the rows below: the console's sizes are written columns first, the
// expected view rows first.
struct PlaceCase {
  const char* what;
  ConsoleGeometry console;
  Placement expected;
};
// A case is named by what it is: its bytes (padding too) would name it differently
// from one run to the next.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.what; }

class PlaceTextTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceTextTest, PutsTheViewWhereTheConsoleShowsIt) {
  const PlaceCase& c = GetParam();
  const Placement placement = PlaceText(c.console, kRows, kColumns);
  EXPECT_EQ(placement.whole_buffer, c.expected.whole_buffer) << c.what;
  EXPECT_EQ(placement.left, c.expected.left) << c.what;
  EXPECT_EQ(placement.top, c.expected.top) << c.what;
  EXPECT_EQ(placement.view_rows, c.expected.view_rows) << c.what;
  EXPECT_EQ(placement.view_columns, c.expected.view_columns) << c.what;
}

// The whole buffer is used when the console's buffer holds at least 117 x 40 cells and its window
// is at least 117 columns wide; the window's height does not matter. The history case, 120 x 9001
// with the window at row 8000, therefore starts at row 0 and shows 30 rows. Otherwise the view
// follows the window: it is cut to the buffer and to 117 columns, pulled back inside when reported
// past the end, and is never less than one cell.
INSTANTIATE_TEST_SUITE_P(
    Consoles, PlaceTextTest,
    ::testing::Values(
        PlaceCase{"the buffer taken, the window as large", {117, 40, 0, 0, 117, 40}, {true, 0, 0, 40, 117}},
        PlaceCase{
            "the buffer taken, a short screen's window", {117, 40, 0, 10, 117, 25}, {true, 0, 0, 25, 117}},
        PlaceCase{"the buffer taken, a window narrower than a row: the view where it shows",
                  {117, 40, 0, 10, 80, 25},
                  {false, 0, 10, 25, 80}},
        PlaceCase{
            "a larger buffer kept (a shell's history)", {120, 9001, 0, 8000, 120, 30}, {true, 0, 0, 30, 117}},
        PlaceCase{"a terminal's size kept, 80 x 24", {80, 24, 0, 0, 80, 24}, {false, 0, 0, 24, 80}},
        PlaceCase{"wide enough, not tall enough", {120, 30, 0, 0, 120, 30}, {false, 0, 0, 30, 117}},
        PlaceCase{"the window scrolled down a taller buffer",
                  {100, 300, 0, 250, 100, 30},
                  {false, 0, 250, 30, 100}},
        PlaceCase{"a window reported past the buffer's end", {80, 24, 5, 10, 80, 24}, {false, 0, 0, 24, 80}},
        PlaceCase{"a window larger than its buffer", {60, 20, 0, 0, 90, 30}, {false, 0, 0, 20, 60}},
        PlaceCase{"an empty console", {0, 0, 0, 0, 0, 0}, {false, 0, 0, 1, 1}}));

}  // namespace
}  // namespace kvarbunya::win32
