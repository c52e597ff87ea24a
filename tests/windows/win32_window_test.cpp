// The Windows window's pure parts: its keys, where its text goes and at what size of
// font, and the mouse on the text (the cell under it, the selection, what a click
// types), on frames the console makes.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/console_window.h"
#include "console/cp1251.h"
#include "hosts/win32_window/keys.h"
#include "hosts/win32_window/layout.h"
#include "hosts/win32_window/pointer.h"
#include "tests/support/scene_test.h"

namespace kvarbunya::win32_window {
namespace {

using test_support::Keys;
using test_support::ScriptedHost;
using test_support::Typed;

// --- Keys ---

KeyPress Press(std::uint16_t key, const char* modifiers = "") {
  // Each letter of the string holds one modifier down: c is Ctrl, a is Alt, s is Shift and w is
  // the Windows key. Their order in the string does not matter, but the order of the braces below
  // must match the fields of KeyPress.
  const std::string held = modifiers;
  return {key, held.find('c') != std::string::npos, held.find('a') != std::string::npos,
          held.find('s') != std::string::npos, held.find('w') != std::string::npos};
}

// A row with neither a command nor an event is a key that must do nothing when pressed.
struct KeyCase {
  const char* what;
  KeyPress key;
  bool selected;
  std::optional<WindowCommand> command;
  std::optional<HostEvent> event;  // where there is no command
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

class KeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTest, IsTheWindowsOrTheGamesOrNothing) {
  const KeyCase& c = GetParam();
  // The window's own commands are asked first, because only they know of the selection: Ctrl+C on
  // selected text is a copy, and the same press with nothing selected falls through to
  // KeyPressEvent and becomes a break. The event column is not checked in rows that expect a
  // command.
  const auto command = WindowCommandOf(c.key, c.selected);
  EXPECT_EQ(command, c.command) << c.what;
  if (!command) {
    EXPECT_EQ(KeyPressEvent(c.key), c.event) << c.what;
  }
}

// A Ctrl chord with a letter gives the letter's place in the alphabet, so Ctrl+A is 1 and
// Ctrl+Shift+D is 4, while Ctrl+C is taken out of that rule as the break. Ctrl with Alt is how
// Windows reports AltGr, so that pair must not count as a Ctrl chord. A plain digit gives nothing
// here because TypedKey delivers it from its character; an event here as well would type it twice.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTest,
    ::testing::Values(
        KeyCase{"Enter", Press(kVkReturn), false, std::nullopt, HostEvent::Key(kKeyEnter)},
        KeyCase{"Escape", Press(kVkEscape), false, std::nullopt, HostEvent::Key(kKeyEscape)},
        KeyCase{"Backspace", Press(kVkBack), false, std::nullopt, HostEvent::Key(kKeyBackspace)},
        KeyCase{"Tab", Press(kVkTab), false, std::nullopt, HostEvent::Key(kKeyTab)},
        KeyCase{"Ctrl+A", Press('A', "c"), false, std::nullopt, HostEvent::Key(1)},
        KeyCase{"Ctrl+Shift+D", Press('D', "cs"), false, std::nullopt, HostEvent::Key(4)},
        KeyCase{"Ctrl+C, nothing selected", Press('C', "c"), false, std::nullopt, HostEvent::Break()},
        KeyCase{"Ctrl+C on a selection copies and clears", Press('C', "c"), true,
                WindowCommand::kCopyAndClear, std::nullopt},
        KeyCase{"Ctrl+Shift+C copies", Press('C', "cs"), true, WindowCommand::kCopy, std::nullopt},
        KeyCase{"Ctrl+Shift+C with nothing selected breaks nothing", Press('C', "cs"), false,
                WindowCommand::kCopy, std::nullopt},
        KeyCase{"Ctrl+Insert copies", Press(kVkInsert, "c"), true, WindowCommand::kCopy, std::nullopt},
        KeyCase{"Ctrl+Break", Press(kVkCancel, "c"), false, std::nullopt, HostEvent::Break()},
        KeyCase{"Ctrl+Pause", Press(kVkPause, "c"), false, std::nullopt, HostEvent::Break()},
        KeyCase{"Escape on a selection clears it", Press(kVkEscape), true, WindowCommand::kClearSelection,
                std::nullopt},
        KeyCase{"Up", Press(kVkUp), false, std::nullopt, HostEvent::Scroll(ScrollCommand::kLineUp)},
        KeyCase{"Ctrl+Down", Press(kVkDown, "c"), false, std::nullopt,
                HostEvent::Scroll(ScrollCommand::kLineDown)},
        KeyCase{"Page Up", Press(kVkPrior), false, std::nullopt, HostEvent::Scroll(ScrollCommand::kPageUp)},
        KeyCase{"Page Down", Press(kVkNext), false, std::nullopt,
                HostEvent::Scroll(ScrollCommand::kPageDown)},
        KeyCase{"Left", Press(kVkLeft), false, std::nullopt, HostEvent::Scroll(ScrollCommand::kColumnLeft)},
        KeyCase{"Right", Press(kVkRight), false, std::nullopt,
                HostEvent::Scroll(ScrollCommand::kColumnRight)},
        KeyCase{"Ctrl+Home", Press(kVkHome, "c"), false, std::nullopt,
                HostEvent::Scroll(ScrollCommand::kTop)},
        KeyCase{"End", Press(kVkEnd), false, std::nullopt, HostEvent::Scroll(ScrollCommand::kBottom)},
        KeyCase{"Ctrl+plus", Press(kVkOemPlus, "c"), false, WindowCommand::kZoomIn, std::nullopt},
        KeyCase{"Ctrl+Shift+plus", Press(kVkOemPlus, "cs"), false, WindowCommand::kZoomIn, std::nullopt},
        KeyCase{"Ctrl and the keypad's plus", Press(kVkAdd, "c"), false, WindowCommand::kZoomIn,
                std::nullopt},
        KeyCase{"Ctrl+minus", Press(kVkOemMinus, "c"), false, WindowCommand::kZoomOut, std::nullopt},
        KeyCase{"Ctrl and the keypad's minus", Press(kVkSubtract, "c"), false, WindowCommand::kZoomOut,
                std::nullopt},
        KeyCase{"Ctrl+0", Press('0', "c"), false, WindowCommand::kZoomReset, std::nullopt},
        KeyCase{"Ctrl and the keypad's 0", Press(kVkNumpad0, "c"), false, WindowCommand::kZoomReset,
                std::nullopt},
        KeyCase{"F11", Press(kVkF11), false, WindowCommand::kFullScreen, std::nullopt},
        KeyCase{"Alt+Enter", Press(kVkReturn, "a"), false, WindowCommand::kFullScreen, std::nullopt},
        KeyCase{"Alt+F4 is the system's", Press(kVkF4, "a"), false, std::nullopt, std::nullopt},
        KeyCase{"Alt+1", Press('1', "a"), false, std::nullopt, std::nullopt},
        KeyCase{"Alt+Escape", Press(kVkEscape, "a"), false, std::nullopt, std::nullopt},
        KeyCase{"Alt+Up", Press(kVkUp, "a"), false, std::nullopt, std::nullopt},
        KeyCase{"the Windows key with Enter", Press(kVkReturn, "w"), false, std::nullopt, std::nullopt},
        KeyCase{"the Windows key with Ctrl+C", Press('C', "cw"), true, std::nullopt, std::nullopt},
        KeyCase{"AltGr with a letter types", Press('E', "ca"), false, std::nullopt, std::nullopt},
        KeyCase{"F10 during play", Press(kVkF10), false, std::nullopt, std::nullopt},
        KeyCase{"a digit comes as a character", Press('4'), false, std::nullopt, std::nullopt},
        KeyCase{"Ctrl with a digit", Press('4', "c"), false, std::nullopt, std::nullopt}));

// F10 needs a rule of its own, since a press of it during play gives neither a command nor an
// event. Shift makes no difference to it, but Ctrl, Alt or the Windows key turns it into another
// chord that must leave the window open.
TEST(WindowKeys, F10AloneClosesTheFinishedWindow) {
  EXPECT_TRUE(ClosesFinishedWindowKey(Press(kVkF10)));
  EXPECT_TRUE(ClosesFinishedWindowKey(Press(kVkF10, "s")));
  for (const char* held : {"c", "a", "w"}) EXPECT_FALSE(ClosesFinishedWindowKey(Press(kVkF10, held))) << held;
  EXPECT_FALSE(ClosesFinishedWindowKey(Press(kVkEscape)));  // the console's rule judges that one
}

TEST(WindowKeys, CharactersAreTypedOnlyWithoutAChord) {
  struct Case {
    const char* what;
    char16_t character;
    bool ctrl;
    bool alt;
    std::optional<unsigned char> key;
  };
  // Ctrl or Alt alone marks a chord and its character is dropped, so Ctrl+0 resets the zoom
  // without also typing a 0. Both together are AltGr, whose character counts: the euro sign
  // arrives as 0x88. Control characters are refused although CP1251 has them, because Enter and
  // its like already come as key presses.
  const Case cases[] = {
      {"a digit", u'4', false, false, '4'},
      {"a Latin letter", u'q', false, false, 'q'},
      {"Я", u'\u042F', false, false, 0xDF},
      {"й", u'\u0439', false, false, 0xE9},
      {"ё", u'\u0451', false, false, 0xB8},
      {"a space", u' ', false, false, ' '},
      {"AltGr's €", u'\u20AC', true, true, 0x88},
      {"a character CP1251 lacks", u'\u00E4', false, false, std::nullopt},
      {"half of a surrogate pair", u'\xD83D', false, false, std::nullopt},
      {"Enter's character (it comes as a key press)", u'\r', false, false, std::nullopt},
      {"Ctrl+C's character", u'\x03', true, false, std::nullopt},
      {"Delete's character", u'\x7F', false, false, std::nullopt},
      {"a character a Ctrl chord brought", u'0', true, false, std::nullopt},
      {"a character an Alt chord brought", u'5', false, true, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TypedKey(c.character, c.ctrl, c.alt), c.key) << c.what;
}

// --- Layout and the font's size ---

// A font whose cell is 0.6 by 1.2 of its em, as a fixed-pitch face's roughly is.
PixelSize CellOfEm(int pixels) { return {(pixels * 6 + 5) / 10, (pixels * 12 + 5) / 10}; }

TEST(WindowLayout, TheWholeBufferStandsInTheMiddleWhereItFits) {
  const PixelSize cell{8, 16};
  // The margins add up to one cell each way, half a cell on every side. For 8 x 16 cells the whole
  // buffer takes 944 x 656 pixels and the text starts at 4, 8.
  const PixelSize whole = WholeBufferSize(cell, EndLine::kHidden);
  EXPECT_EQ(whole, (PixelSize{117 * 8 + 8, 40 * 16 + 16}));
  const TextLayout exact = LayOutText(whole, cell, EndLine::kHidden);
  EXPECT_EQ(exact.columns, 117);
  EXPECT_EQ(exact.rows, 40);
  EXPECT_EQ(exact.text, (PixelRect{4, 8, 117 * 8, 40 * 16}));
  EXPECT_EQ(exact.end_line.height, 0);
  // Larger: more cells for the console, the buffer's own in the middle.
  const TextLayout larger = LayOutText({whole.width + 100, whole.height + 60}, cell, EndLine::kHidden);
  // The room left after the margins is 1036 x 700 pixels, which holds 129 whole columns and 43
  // whole rows. The text itself stays 117 x 40, and half of the spare 100 and 60 pixels goes
  // before it.
  EXPECT_EQ(larger.columns, 117 + 12);
  EXPECT_EQ(larger.rows, 40 + 3);
  EXPECT_EQ(larger.text, (PixelRect{4 + 50, 8 + 30, 117 * 8, 40 * 16}));
}

TEST(WindowLayout, NarrowerOrLowerTheViewIsTheCellsThatFit) {
  const PixelSize cell{8, 16};
  // 592 pixels hold 74 columns, and 284 pixels hold 17 rows with 12 pixels over. The part of a row
  // that is left is not shown.
  const TextLayout narrow = LayOutText({600, 300}, cell, EndLine::kHidden);
  EXPECT_EQ(narrow.columns, (600 - 8) / 8);
  EXPECT_EQ(narrow.rows, (300 - 16) / 16);
  EXPECT_EQ(narrow.text.x, 4);  // no middle to stand in: the margin
  EXPECT_EQ(narrow.text.y, 8);
  // As wide as the buffer but lower: in the middle sideways only.
  const TextLayout low = LayOutText({1000, 300}, cell, EndLine::kHidden);
  EXPECT_EQ(low.columns, (1000 - 8) / 8);
  // Each direction is judged separately: 992 pixels of room less 936 of text leave 56, so the text
  // moves 28 to the right of its margin, while 17 rows of 40 leave nothing to centre vertically.
  EXPECT_EQ(low.text.x, 4 + (1000 - 8 - 117 * 8) / 2);
  EXPECT_EQ(low.text.y, 8);
  // Never less than one cell, however small.
  const TextLayout tiny = LayOutText({3, 2}, cell, EndLine::kHidden);
  // The margins alone exceed this window, so the plain division would give no cells or a negative
  // number of them.
  EXPECT_EQ(tiny.columns, 1);
  EXPECT_EQ(tiny.rows, 1);
}

TEST(WindowLayout, TheEndLineTakesTheBottomAndTheTextStaysAboveIt) {
  const PixelSize cell{8, 16};
  const PixelSize whole = WholeBufferSize(cell, EndLine::kShown);
  EXPECT_EQ(whole.height, WholeBufferSize(cell, EndLine::kHidden).height + 24);
  const TextLayout layout = LayOutText(whole, cell, EndLine::kShown);
  EXPECT_EQ(layout.rows, 40);
  EXPECT_EQ(layout.end_line, (PixelRect{0, whole.height - 24, whole.width, 24}));
  EXPECT_LE(layout.text.y + layout.text.height, layout.end_line.y);
  // In a window laid out without it, a row or two fewer show above it.
  const TextLayout same = LayOutText(WholeBufferSize(cell, EndLine::kHidden), cell, EndLine::kShown);
  // 656 pixels less the end line's 24 and the margins' 16 leave 616, which is 38 rows of 16 and
  // half a row that is dropped.
  EXPECT_EQ(same.rows, 38);
}

TEST(WindowFont, TheLargestThatShowsTheWholeBufferButNeverBelowTheReadable) {
  // A point is 1/72 inch, so it is one and a third pixels at 96 dots per inch and two at 144. The
  // size is rounded afresh for each density; scaling the 13 would give 19.5.
  const int readable = PointsToPixels(kReadablePoints, 96);
  EXPECT_EQ(readable, 13);
  EXPECT_EQ(PointsToPixels(kReadablePoints, 144), 20);
  struct Case {
    PixelSize client;
    int pixels;
  };
  // At 20 pixels a cell is 12 x 24, so the whole buffer needs 1416 x 984; one pixel less either
  // way leaves room only for 19 with its 11 x 23 cells. At 31 the height alone decides: 32 has
  // cells just as wide, 19 pixels, but 38 high instead of 37.
  const Case cases[] = {
      {WholeBufferSize(CellOfEm(20), EndLine::kHidden), 20},
      {WholeBufferSize(CellOfEm(31), EndLine::kHidden), 31},
      // A pixel short of the em's room either way: the em below.
      {{WholeBufferSize(CellOfEm(20), EndLine::kHidden).width - 1, 2000}, 19},
      {{4000, WholeBufferSize(CellOfEm(20), EndLine::kHidden).height - 1}, 19},
      // Too small for the whole buffer at the readable size: the readable size.
      {{700, 450}, readable},
      {{1, 1}, readable},
      // As large as anything is drawn at.
      {{100000, 100000}, kLargestFontPixels},
  };
  // CellOfEm is handed over as the measure of a font, so the expected sizes rest on its arithmetic
  // and not on the fonts installed where the test runs.
  for (const Case& c : cases) {
    EXPECT_EQ(FittingPixels(c.client, EndLine::kHidden, readable, kLargestFontPixels, CellOfEm), c.pixels)
        << c.client.width << " x " << c.client.height;
  }
  // The end line takes room the text had.
  const PixelSize whole = WholeBufferSize(CellOfEm(20), EndLine::kHidden);
  // The 984 pixels of height were exactly enough for 40 rows of 24 and the margins, so any end
  // line forces a smaller font.
  EXPECT_LT(FittingPixels(whole, EndLine::kShown, readable, kLargestFontPixels, CellOfEm), 20);
}

TEST(WindowFont, WhereTheBufferDoesNotFitAtTheReadableSizeTheTextFlows) {
  struct Case {
    PixelSize client;
    int pixels;
    int rows;
    int columns;
  };
  // At 13 pixels the cell is 8 x 16 and the whole buffer needs 944 x 656. In the first window a
  // size of 14 would need 697 of its 680 pixels of height. In the last, 24 gives 14 x 29 cells and
  // needs 1189 of 1200, while 25 would need 1230; the width would have allowed more.
  const Case cases[] = {
      // A maximized window on a 1366 x 768 screen: the whole buffer at the readable size.
      {{1340, 680}, 13, 41, 166},
      // 700 x 450: the readable size still, 86 columns (the text flows) and 27 rows.
      {{700, 450}, 13, 27, 86},
      // Twice that: the whole buffer, larger.
      {{2000, 1200}, 24, 40, 141},
  };
  for (const Case& c : cases) {
    const int pixels = FittingPixels(c.client, EndLine::kHidden, 13, kLargestFontPixels, CellOfEm);
    EXPECT_EQ(pixels, c.pixels) << c.client.width;
    const TextLayout layout = LayOutText(c.client, CellOfEm(pixels), EndLine::kHidden);
    EXPECT_EQ(layout.rows, c.rows) << c.client.width;
    EXPECT_EQ(layout.columns, c.columns) << c.client.width;
  }
}

TEST(WindowFont, EveryZoomStepChangesTheSizeWithinItsRange) {
  EXPECT_EQ(ZoomedPixels(16, 0), 16);
  EXPECT_EQ(ZoomedPixels(16, 6), 32);  // six steps double it
  EXPECT_EQ(ZoomedPixels(16, -6), 8);
  EXPECT_EQ(ZoomedPixels(7, 1), 8);  // an eighth of 7 is less than a pixel
  EXPECT_EQ(ZoomedPixels(7, -1), 6);
  EXPECT_EQ(ZoomedPixels(7, -6), kSmallestFontPixels);
  // Twelve steps double the size twice, which would make 1400, so the result is held at the
  // largest size. The line above meets the lower limit in the same way, from 3.5.
  EXPECT_EQ(ZoomedPixels(350, 12), kLargestFontPixels);
  EXPECT_EQ(ClampZoom(100), kZoomInSteps);
  EXPECT_EQ(ClampZoom(-100), -kZoomOutSteps);
  int last = 0;
  for (int steps = -kZoomOutSteps; steps <= kZoomInSteps; ++steps) {
    // The comparison is strict, so two neighbouring steps that round or clamp to the same size
    // fail here: a zoom key pressed within the range must visibly do something. Starting from 0
    // lets the first step pass with any positive size.
    EXPECT_GT(ZoomedPixels(13, steps), last) << steps;
    last = ZoomedPixels(13, steps);
  }
}

// --- The mouse on the text ---

std::string Cp(const std::string& utf8) { return Utf8ToCp1251(utf8).value(); }

// A window on a host of `rows` x `columns` that prints `lines` and waits at `hint` for
// the keys of `script`; the frames of that wait, copied (the presenter reuses its own).
struct Waiting {
  // The script belongs to the wait at the end of the constructor, which must use it up for the
  // constructor to return. The size goes to the host before any line is written, so the lines are
  // laid out for the requested rows and columns.
  Waiting(int rows, int columns, const std::vector<std::string>& lines, WaitHint hint,
          std::vector<HostEvent> script)
      : host(std::move(script)), window(host) {
    host.TypeAhead({HostEvent::Resize(rows, columns)});
    for (const std::string& line : lines) window.WriteLine(Cp(line));
    // The callback is set only after the lines are written, so whatever was presented while
    // printing stays out of the frames. It holds a pointer to this object, which must therefore
    // not be copied or moved.
    host.OnPresent([this](const Frame& frame, const FrameChange&) { frames.push_back(frame); });
    if (hint == WaitHint::kNumber) {
      window.ReadTypedLine(hint);
    } else {
      window.WaitForKey(hint);
    }
  }
  // This is the frame before the script's first key. It needs at least one frame presented during
  // the wait, as front() on an empty vector is undefined.
  const Frame& frame() const { return frames.front(); }
  // The host must be declared before the window: members are built in this order, and the window
  // is constructed on the host.
  ScriptedHost host;
  ConsoleWindow window;
  std::vector<Frame> frames;
};

TEST(WindowPointer, TheCellUnderThePointerIsInTheTextTheViewShows) {
  Waiting w(40, 117, {"Первая строка", "Вторая"}, WaitHint::kPause, Keys("x"));
  TextLayout layout = LayOutText(WholeBufferSize({8, 16}, EndLine::kHidden), {8, 16}, EndLine::kHidden);
  const Frame& frame = w.frame();
  EXPECT_EQ(CellAt(layout, frame, {0, 0}, 4, 8), (TextCell{0, 0}));
  // The point is the last pixel of its cell: 51 less the margin of 4 is 47, which is column 5, and
  // 39 less 8 is 31, which is row 1.
  EXPECT_EQ(CellAt(layout, frame, {0, 0}, 4 + 8 * 5 + 7, 8 + 16 + 15), (TextCell{1, 5}));
  // Outside the text: the nearest cell the view shows.
  EXPECT_EQ(CellAt(layout, frame, {0, 0}, -50, -50), (TextCell{0, 0}));
  EXPECT_EQ(CellAt(layout, frame, {0, 0}, 5000, 5000), (TextCell{39, 116}));
  // A view scrolled by 3 rows and 10 columns shows their cells.
  layout = LayOutText({400, 200}, {8, 16}, EndLine::kHidden);
  // The third argument is the cell at the view's top left corner, row first. The text's first
  // pixel is therefore cell 3, 10 and no longer 0, 0.
  EXPECT_EQ(CellAt(layout, frame, {3, 10}, 4, 8), (TextCell{3, 10}));
}

TEST(WindowPointer, ASelectionCopiesItsTextRowByRowAndFlowedRowsAsTheirParagraph) {
  {
    Waiting w(40, 117, {"Вася пошел домой.   ", "Там было темно."}, WaitHint::kPause, Keys("x"));
    // The end cell is included, so column 2 of the second row brings in the last letter of its
    // first word. The three spaces that end the first line are left out, and rows that did not
    // flow are joined by a line break.
    EXPECT_EQ(SelectedText({{0, 5}, {1, 2}}, w.frame()), "пошел домой.\nТам");
    EXPECT_EQ(SelectedText({{1, 2}, {0, 5}}, w.frame()), "пошел домой.\nТам");  // dragged back
    EXPECT_EQ(SelectedText({{0, 50}, {0, 60}}, w.frame()), "");                 // past the text
  }
  {
    Waiting w(20, 20, {"Он купил дом на", "Мальдивах и вертолет."}, WaitHint::kPause, Keys("x"));
    const Frame& frame = w.frame();
    // The selection below names rows by number, so the test first makes sure that the text broke
    // where those numbers assume.
    ASSERT_TRUE(frame.flowed);
    ASSERT_EQ(Cp1251ToUtf8(frame.Text(0)), "Он купил дом на");
    ASSERT_EQ(Cp1251ToUtf8(frame.Text(1)), "Мальдивах и");
    // The two printed lines became three rows of one paragraph, so the rows are joined by spaces
    // instead of line breaks. Column 7 of the last row is the final letter of its word, which
    // leaves the full stop out.
    EXPECT_EQ(SelectedText({{0, 9}, {2, 7}}, frame), "дом на Мальдивах и вертолет");
  }
}

TEST(WindowPointer, ASelectionStaysOnItsTextAsTheTextMoves) {
  FrameChange change;
  change.afresh = false;
  change.text_shift = 2;
  const Selection selection{{5, 3}, {7, 1}};
  const auto carried = Carried(selection, change, 40);
  ASSERT_TRUE(carried);
  // The text moved up by two rows, so rows 5 and 7 become 3 and 5; the columns stay as they were.
  EXPECT_EQ(carried->anchor, (TextCell{3, 3}));
  EXPECT_EQ(carried->end, (TextCell{5, 1}));
  change.text_shift = 6;  // its first row went out of the buffer
  // Row 5 less 6 lies above the buffer, so the selection now starts at the buffer's first cell and
  // column 3 is forgotten with its row. The end is still inside, at row 1. With a shift of 8 the
  // end is gone too and there is nothing left to carry.
  EXPECT_EQ(Carried(selection, change, 40)->First(), (TextCell{0, 0}));
  change.text_shift = 8;  // all of it
  EXPECT_FALSE(Carried(selection, change, 40));
  change.text_shift = 0;
  change.afresh = true;  // laid out anew: another size, other rows
  EXPECT_FALSE(Carried(selection, change, 40));
}

TEST(WindowPointer, AMoveOfMoreThanHalfTheDragRectangleIsADrag) {
  // The threshold is the whole rectangle centred on the press, so a move of 2 pixels is still
  // within it and 3 is outside. Either direction alone is enough, and the sign does not matter.
  const PixelSize threshold{4, 4};
  EXPECT_FALSE(IsDrag(0, 0, threshold));
  EXPECT_FALSE(IsDrag(2, -2, threshold));
  EXPECT_TRUE(IsDrag(3, 0, threshold));
  EXPECT_TRUE(IsDrag(0, -3, threshold));
}

TEST(WindowPointer, AClickTypesWhatTheWaitTakes) {
  const std::vector<std::string> menu = {"Что делать?", "1. Бежать", "2. Защищаться булками весом по",
                                         "0,8 кг булка", "3. Сидеть"};
  // At 20 columns the second option is too long for one row, so both layouts are tried. Its
  // continuation line begins with a digit as well, but "0,8" must not be taken for a fourth
  // choice.
  for (const int columns : {117, 20}) {
    Waiting w(40, columns, menu, WaitHint::kMenu, Keys("1"));
    const Frame& frame = w.frame();
    ASSERT_EQ(frame.choices.size(), 3u) << columns;
    EXPECT_EQ(ClickKeys(frame, 0), "") << "the question";
    EXPECT_EQ(ChoiceUnder(frame, 0), nullptr);
    EXPECT_EQ(ClickKeys(frame, frame.choices[0].first_row), "1");
    // Every row of a wrapped option chooses it.
    const Choice& two = frame.choices[1];
    for (int row = two.first_row; row < two.first_row + two.rows; ++row) {
      EXPECT_EQ(ClickKeys(frame, row), "2") << columns << " row " << row;
      // The addresses are compared, not the contents: ChoiceUnder points into the frame's own
      // list, so its result is good only as long as that frame is.
      EXPECT_EQ(ChoiceUnder(frame, row), &two);
    }
    EXPECT_EQ(ClickKeys(frame, frame.choices[2].first_row), "3");
  }
  Waiting pause(40, 117, {"Пауза."}, WaitHint::kPause, Keys("x"));
  // A pause has no choices, so a click on the text stands for Enter.
  EXPECT_EQ(ClickKeys(pause.frame(), 0), "\r");
  EXPECT_EQ(ChoiceUnder(pause.frame(), 0), nullptr);
  Waiting restart(40, 117, {"Хотите снова?"}, WaitHint::kRestart, Keys("x"));
  EXPECT_EQ(ClickKeys(restart.frame(), 0), "") << "no answer to the restart prompt";
}

TEST(WindowPointer, AClickOnTheWishListTypesTheNumberOverWhatIsTyped) {
  // The last line is a prompt without a number, which is why two choices are expected from three
  // lines. At 12 columns the second wish wraps, and a click on its first row must still give the
  // whole number.
  const std::vector<std::string> wishes = {"12. Книги", "13. Машину времени", "Введите номер."};
  for (const int columns : {117, 12}) {
    // The frames before each key: nothing typed, "9", "99".
    Waiting w(40, columns, wishes, WaitHint::kNumber, Keys("99") + Typed(""));
    ASSERT_EQ(w.frames.size(), 3u);
    const Frame& fresh = w.frames[0];
    ASSERT_EQ(fresh.choices.size(), 2u);
    // A number is read as a typed line, so the click adds Enter; a menu's digit, read as a single
    // key, goes without it.
    EXPECT_EQ(ClickKeys(fresh, fresh.choices[1].first_row), "13\r") << columns;
    const Frame& typed = w.frames[2];
    ASSERT_EQ(typed.choices.size(), 2u);
    // One backspace goes out for each character already typed. Without the two for "99" the line
    // would read 9912.
    EXPECT_EQ(ClickKeys(typed, typed.choices[0].first_row), "\b\b12\r") << columns;
  }
}

}  // namespace
}  // namespace kvarbunya::win32_window
