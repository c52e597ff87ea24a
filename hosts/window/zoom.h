// The font's size: the largest that shows the whole buffer in the window (so that the
// font follows the window when the player resizes it, or goes full screen), then the
// player's zoom, a step at a time, larger or smaller. Pure: sizes in, sizes out.
#pragma once

#include "hosts/window/layout.h"

namespace kvarbunya {

// The zoom's steps either way from the fitting size; each is an eighth larger than the
// one below, so six steps double the font.
inline constexpr int kZoomOutSteps = 6;
inline constexpr int kZoomInSteps = 12;

// The em in pixels below which no text is drawn, and above which none is: 6 keeps a
// Cyrillic letter legible; 400 is a 117 x 40 buffer on a screen many times an 8K one.
inline constexpr int kSmallestFontPixels = 6;
inline constexpr int kLargestFontPixels = 400;

// The largest em in pixels at which the whole buffer, its margin and bars of `bar`
// fit into `drawable`, for a font whose cell is `cell` at an em of `pixels` (a cell
// grows with the em). A first guess: the caller checks it against the font itself.
int FittingPixels(PixelSize drawable, int bar, int pixels, PixelSize cell);

// `steps` within the zoom's range.
int ClampZoom(int steps);
// The em at zoom `steps` from `fitting`, within the smallest and largest.
int ZoomedPixels(int fitting, int steps);

}  // namespace kvarbunya
