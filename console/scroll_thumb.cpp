#include "console/scroll_thumb.h"

#include <algorithm>

namespace kvarbunya {

Thumb ThumbOf(int track, int total, int visible, int position, int min_length) {
  if (track <= 0 || total <= 0) return {};
  visible = std::clamp(visible, 1, total);
  const int length =
      std::clamp((track * visible + total / 2) / total, std::clamp(min_length, 1, track), track);
  const int range = total - visible;
  const int free = track - length;
  position = std::clamp(position, 0, range);
  if (range == 0 || position == 0) return {0, length};
  if (position == range) return {free, length};
  // In between, the thumb stays off both ends, so that it never says "at the top" or
  // "at the bottom" when the view is not.
  const int start = (free * position + range / 2) / range;
  return {free >= 2 ? std::clamp(start, 1, free - 1) : start, length};
}

}  // namespace kvarbunya
