// Where the thumb of a scroll bar stands, for every host that draws one: `visible` of
// `total` lines (or columns) shown from `position` on, on a track of `track` cells or
// pixels, the thumb at least `min_length` long where the track allows. Both ends of the
// track are reached exactly, and in between the thumb stays off both ends.
#pragma once

namespace kvarbunya {

struct Thumb {
  int start = 0;  // from the track's start
  int length = 0;
  bool operator==(const Thumb&) const = default;
};

Thumb ThumbOf(int track, int total, int visible, int position, int min_length = 1);

}  // namespace kvarbunya
