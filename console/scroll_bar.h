// What a press on a scroll bar does, and the wheel, for every host that draws a bar: the
// same rule in cells (the terminal) and in pixels (the window). A bar has an arrow at
// each end where it is long enough, and a track between them with the thumb on it
// (scroll_thumb.h). A press on an arrow moves the view a line (or a column), on the
// track before or after the thumb a page; a press on the thumb moves nothing, since a
// host that drags it follows the pointer itself.
#pragma once

#include <vector>

#include "console/host.h"
#include "console/scroll_thumb.h"

namespace kvarbunya {

// A bar along its length, in the host's own units.
struct BarShape {
  int length = 0;     // arrows included
  int arrow = 0;      // each arrow's length; 0 for a bar without arrows
  int min_thumb = 1;  // the thumb's least length, where the track allows

  int TrackStart() const { return arrow; }
  int TrackLength() const { return length - 2 * arrow; }
};

enum class BarPart { kBackArrow, kBackTrack, kThumb, kForwardTrack, kForwardArrow };

// Which way a bar moves the view: a bar down the side moves rows, one along the
// bottom columns.
enum class BarAxis { kRows, kColumns };

// The thumb of `bar` for `visible` of `total` lines (or columns) shown from `position`.
Thumb ThumbOf(const BarShape& bar, int total, int visible, int position);

// Which part of `bar` lies `along` it from its start.
BarPart PartOfBar(const BarShape& bar, int along, int total, int visible, int position);

// What a press on `part` of a bar on `axis` does, where the view shows `visible` rows
// (or columns). There is no sideways page command: a page sideways is as many column
// commands as the view shows columns.
std::vector<HostEvent> BarPressEvents(BarAxis axis, BarPart part, int visible);

// How many lines (or columns) one notch of the wheel moves the view.
inline constexpr int kWheelLines = 3;

// The scroll commands that move the view by `by` lines (or columns) along `axis`, back
// (up or left) when negative, added to `events`.
void AddMoves(std::vector<HostEvent>& events, BarAxis axis, int by);

// The wheel turned `notches` along `axis`, forward (down or right) when positive.
std::vector<HostEvent> WheelEvents(BarAxis axis, int notches);

}  // namespace kvarbunya
