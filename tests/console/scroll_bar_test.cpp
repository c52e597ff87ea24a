// What a press on a scroll bar and the wheel do, as every host's bar has it: which part
// of the bar a press hits, and the scroll commands that part gives.
#include "console/scroll_bar.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace kvarbunya {
namespace {

// Commands, each `times` over, in order.
std::vector<HostEvent> Scrolls(std::initializer_list<std::pair<ScrollCommand, int>> runs) {
  std::vector<HostEvent> events;
  for (const auto& [command, times] : runs) {
    for (int i = 0; i < times; ++i) events.push_back(HostEvent::Scroll(command));
  }
  return events;
}

TEST(ScrollBar, APressFindsThePartOfTheBar) {
  // A bar of 23 with arrows of 2: the track is 19 long from 2 on. 21 of 40 lines from line
  // 10 put the thumb at 5 .. 14 on the track.
  const BarShape arrows{23, 2, 1};
  // The same bar without arrows: the track is the whole bar.
  const BarShape plain{19, 0, 1};
  struct Case {
    BarShape bar;
    int along;
    BarPart part;
  };
  const Case cases[] = {
      {arrows, 0, BarPart::kBackArrow},     {arrows, 1, BarPart::kBackArrow},
      {arrows, 2, BarPart::kBackTrack},     {arrows, 6, BarPart::kBackTrack},
      {arrows, 7, BarPart::kThumb},         {arrows, 16, BarPart::kThumb},
      {arrows, 17, BarPart::kForwardTrack}, {arrows, 20, BarPart::kForwardTrack},
      {arrows, 21, BarPart::kForwardArrow}, {arrows, 22, BarPart::kForwardArrow},
      {plain, 0, BarPart::kBackTrack},      {plain, 4, BarPart::kBackTrack},
      {plain, 5, BarPart::kThumb},          {plain, 14, BarPart::kThumb},
      {plain, 15, BarPart::kForwardTrack},  {plain, 18, BarPart::kForwardTrack},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PartOfBar(c.bar, c.along, 40, 21, 10), c.part)
        << "arrows " << c.bar.arrow << ", along " << c.along;
  }
}

TEST(ScrollBar, TheThumbAtAnEndLeavesNoTrackBeyondIt) {
  const BarShape bar{23, 2, 1};
  // At the top the first cell of the track is the thumb's; at the bottom the last is.
  EXPECT_EQ(PartOfBar(bar, 2, 40, 21, 0), BarPart::kThumb);
  EXPECT_EQ(PartOfBar(bar, 20, 40, 21, 0), BarPart::kForwardTrack);
  EXPECT_EQ(PartOfBar(bar, 2, 40, 21, 19), BarPart::kBackTrack);
  EXPECT_EQ(PartOfBar(bar, 20, 40, 21, 19), BarPart::kThumb);
  // Everything shows: the thumb fills the track, and the arrows stay arrows.
  for (int along = 2; along <= 20; ++along)
    EXPECT_EQ(PartOfBar(bar, along, 40, 40, 0), BarPart::kThumb) << along;
  EXPECT_EQ(PartOfBar(bar, 0, 40, 40, 0), BarPart::kBackArrow);
  EXPECT_EQ(PartOfBar(bar, 22, 40, 40, 0), BarPart::kForwardArrow);
}

TEST(ScrollBar, TheThumbKeepsItsLeastLength) {
  // 1 of 117 columns on a track of 100: 1 long by the proportion, 8 at least.
  const BarShape bar{100, 0, 8};
  EXPECT_EQ(ThumbOf(bar, 117, 1, 0), (Thumb{0, 8}));
  EXPECT_EQ(PartOfBar(bar, 7, 117, 1, 0), BarPart::kThumb);
  EXPECT_EQ(PartOfBar(bar, 8, 117, 1, 0), BarPart::kForwardTrack);
}

TEST(ScrollBar, APressOnEachPartScrolls) {
  using enum ScrollCommand;
  struct Case {
    BarAxis axis;
    BarPart part;
    std::vector<HostEvent> events;
  };
  // The view shows 21 rows or 50 columns; a page sideways is that many columns.
  const Case cases[] = {
      {BarAxis::kRows, BarPart::kBackArrow, Scrolls({{kLineUp, 1}})},
      {BarAxis::kRows, BarPart::kForwardArrow, Scrolls({{kLineDown, 1}})},
      {BarAxis::kRows, BarPart::kBackTrack, Scrolls({{kPageUp, 1}})},
      {BarAxis::kRows, BarPart::kForwardTrack, Scrolls({{kPageDown, 1}})},
      {BarAxis::kRows, BarPart::kThumb, {}},
      {BarAxis::kColumns, BarPart::kBackArrow, Scrolls({{kColumnLeft, 1}})},
      {BarAxis::kColumns, BarPart::kForwardArrow, Scrolls({{kColumnRight, 1}})},
      {BarAxis::kColumns, BarPart::kBackTrack, Scrolls({{kColumnLeft, 50}})},
      {BarAxis::kColumns, BarPart::kForwardTrack, Scrolls({{kColumnRight, 50}})},
      {BarAxis::kColumns, BarPart::kThumb, {}},
  };
  for (const Case& c : cases) {
    const int visible = c.axis == BarAxis::kRows ? 21 : 50;
    EXPECT_EQ(BarPressEvents(c.axis, c.part, visible), c.events)
        << "axis " << int(c.axis) << ", part " << int(c.part);
  }
}

TEST(ScrollBar, TheWheelAndMovesGoBothWays) {
  using enum ScrollCommand;
  struct Case {
    BarAxis axis;
    int notches;
    std::vector<HostEvent> events;
  };
  const Case cases[] = {
      {BarAxis::kRows, 1, Scrolls({{kLineDown, kWheelLines}})},
      {BarAxis::kRows, -1, Scrolls({{kLineUp, kWheelLines}})},
      {BarAxis::kRows, 2, Scrolls({{kLineDown, 2 * kWheelLines}})},
      {BarAxis::kColumns, 1, Scrolls({{kColumnRight, kWheelLines}})},
      {BarAxis::kColumns, -2, Scrolls({{kColumnLeft, 2 * kWheelLines}})},
      {BarAxis::kRows, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WheelEvents(c.axis, c.notches), c.events)
        << "axis " << int(c.axis) << ", notches " << c.notches;
  }
  // Moves add to what is there already.
  std::vector<HostEvent> events = Scrolls({{kTop, 1}});
  AddMoves(events, BarAxis::kRows, -2);
  AddMoves(events, BarAxis::kColumns, 1);
  EXPECT_EQ(events, Scrolls({{kTop, 1}, {kLineUp, 2}, {kColumnRight, 1}}));
}

}  // namespace
}  // namespace kvarbunya
