/*
 * Turns a place on a bar, or a turn of the wheel, into scroll events. PartOfBar's answer is what
 * BarPressEvents takes; WheelEvents goes through AddMoves, and all commands are queued by Repeat.
 * Nothing is kept between calls, so a press matches the drawn thumb only when given the same shape
 * and view.
 */
#include "console/scroll_bar.h"

namespace kvarbunya {

namespace {

// A count of zero or less adds nothing.
void Repeat(std::vector<HostEvent>& events, ScrollCommand command, int times) {
  for (int i = 0; i < times; ++i) events.push_back(HostEvent::Scroll(command));
}

ScrollCommand Back(BarAxis axis) {
  return axis == BarAxis::kRows ? ScrollCommand::kLineUp : ScrollCommand::kColumnLeft;
}
ScrollCommand Forward(BarAxis axis) {
  return axis == BarAxis::kRows ? ScrollCommand::kLineDown : ScrollCommand::kColumnRight;
}

}  // namespace

Thumb ThumbOf(const BarShape& bar, int total, int visible, int position) {
  return ThumbOf(bar.TrackLength(), total, visible, position, bar.min_thumb);
}

BarPart PartOfBar(const BarShape& bar, int along, int total, int visible, int position) {
  if (bar.arrow > 0 && along < bar.arrow) return BarPart::kBackArrow;
  if (bar.arrow > 0 && along >= bar.length - bar.arrow) return BarPart::kForwardArrow;
  const Thumb thumb = ThumbOf(bar, total, visible, position);
  // Measured from the track's start, as thumb.start is. With length 12, arrow 1 and 20 of 100
  // lines shown from 0, the thumb covers 1 and 2, and 3 to 10 are forward track.
  const int on_track = along - bar.TrackStart();
  if (on_track < thumb.start) return BarPart::kBackTrack;
  if (on_track >= thumb.start + thumb.length) return BarPart::kForwardTrack;
  return BarPart::kThumb;
}

std::vector<HostEvent> BarPressEvents(BarAxis axis, BarPart part, int visible) {
  std::vector<HostEvent> events;
  const bool rows = axis == BarAxis::kRows;
  switch (part) {
    case BarPart::kBackArrow: Repeat(events, Back(axis), 1); break;
    case BarPart::kForwardArrow: Repeat(events, Forward(axis), 1); break;
    case BarPart::kBackTrack:
      // Sideways, a view of 80 columns gives 80 kColumnLeft events.
      Repeat(events, rows ? ScrollCommand::kPageUp : Back(axis), rows ? 1 : visible);
      break;
    case BarPart::kForwardTrack:
      Repeat(events, rows ? ScrollCommand::kPageDown : Forward(axis), rows ? 1 : visible);
      break;
    case BarPart::kThumb: break;
  }
  return events;
}

void AddMoves(std::vector<HostEvent>& events, BarAxis axis, int by) {
  // Repeat needs a positive count, so the sign only picks the direction.
  Repeat(events, by < 0 ? Back(axis) : Forward(axis), by < 0 ? -by : by);
}

std::vector<HostEvent> WheelEvents(BarAxis axis, int notches) {
  std::vector<HostEvent> events;
  AddMoves(events, axis, notches * kWheelLines);
  return events;
}

}  // namespace kvarbunya
