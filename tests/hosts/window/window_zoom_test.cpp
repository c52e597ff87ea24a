// The font's size: the one that fits the window (also full screen), and the zoom's steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "hosts/window/zoom.h"

namespace kvarbunya {
namespace {

constexpr int kBar = 16;

// A font whose cell is 0.6 by 1.2 of its em, as DejaVu Sans Mono's nearly is.
PixelSize CellAt(int pixels) { return {int(std::lround(0.6 * pixels)), int(std::lround(1.2 * pixels))}; }

bool Fits(PixelSize drawable, int pixels) {
  const PixelSize whole = WholeBufferSize(CellAt(pixels), kBar);
  return whole.width <= drawable.width && whole.height <= drawable.height;
}

// The guess is the size that fits, or within a pixel or two of it, for windows and
// screens from a small laptop's to an 8K one's: the session then checks it a pixel at a
// time.
TEST(WindowZoom, TheFontThatFitsAWindowOrAScreen) {
  struct Case {
    const char* what;
    PixelSize drawable;
  };
  const Case cases[] = {
      {"the start size at 16 px", WholeBufferSize(CellAt(16), kBar)},
      {"a 1366 x 768 screen", {1366, 768}},
      {"a full HD screen", {1920, 1080}},
      {"a 4K screen", {3840, 2160}},
      {"an 8K screen", {7680, 4320}},
      {"wide and low", {3840, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int guess = FittingPixels(c.drawable, kBar, 16, CellAt(16));
    int best = kSmallestFontPixels;
    while (best < kLargestFontPixels && Fits(c.drawable, best + 1)) ++best;
    EXPECT_NEAR(guess, best, 2);
  }
  // Full HD: the whole buffer at 12 px or so; a 4K screen more than twice that.
  EXPECT_GT(FittingPixels({3840, 2160}, kBar, 16, CellAt(16)),
            2 * FittingPixels({1920, 1080}, kBar, 16, CellAt(16)));
  // Nothing to fit into: the smallest.
  EXPECT_EQ(FittingPixels({10, 10}, kBar, 16, CellAt(16)), kSmallestFontPixels);
}

TEST(WindowZoom, EveryStepChangesTheSizeWithinItsRange) {
  for (const int fitting : {kSmallestFontPixels, 9, 16, 32, 120}) {
    SCOPED_TRACE(fitting);
    EXPECT_EQ(ZoomedPixels(fitting, 0), fitting);
    for (int steps = -kZoomOutSteps; steps < kZoomInSteps; ++steps) {
      const int here = ZoomedPixels(fitting, steps);
      const int next = ZoomedPixels(fitting, steps + 1);
      EXPECT_GE(here, kSmallestFontPixels);
      EXPECT_LE(next, kLargestFontPixels);
      // Larger at every step until the largest; the smallest holds at the bottom.
      if (here > kSmallestFontPixels && next < kLargestFontPixels) {
        EXPECT_GT(next, here) << steps;
      }
    }
  }
  // Six steps double it.
  EXPECT_EQ(ZoomedPixels(20, 6), 41);
  EXPECT_EQ(ZoomedPixels(16, -1), 14);
  EXPECT_EQ(ZoomedPixels(16, 1), 18);
}

TEST(WindowZoom, TheZoomStopsAtItsEnds) {
  EXPECT_EQ(ClampZoom(kZoomInSteps + 3), kZoomInSteps);
  EXPECT_EQ(ClampZoom(-kZoomOutSteps - 1), -kZoomOutSteps);
  EXPECT_EQ(ClampZoom(2), 2);
  EXPECT_EQ(ZoomedPixels(16, 100), ZoomedPixels(16, kZoomInSteps));
  EXPECT_EQ(ZoomedPixels(300, kZoomInSteps), kLargestFontPixels);
}

}  // namespace
}  // namespace kvarbunya
