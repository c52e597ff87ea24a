// The window's own icon, and the caret's blinking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "hosts/window/caret.h"
#include "hosts/window/icon.h"

namespace kvarbunya {
namespace {

TEST(WindowIcon, AWhiteQuestionMarkOnABlueDisc) {
  constexpr int kSize = 64;
  const std::vector<std::uint32_t> icon = QuestionIcon(kSize);
  ASSERT_EQ(icon.size(), std::size_t(kSize * kSize));
  // At a point of the design (x, y from -1 to 1 across the disc).
  const auto at = [&](double x, double y) {
    const int px = int((x + 1) / 2 * kSize);
    const int py = int((y + 1) / 2 * kSize);
    return icon[std::size_t(py) * kSize + std::size_t(px)];
  };
  struct Case {
    const char* what;
    double x, y;
    std::uint32_t colour;
  };
  const Case cases[] = {
      {"outside the disc, a corner", -0.97, -0.97, 0x00000000},
      {"the disc, left", -0.7, 0.0, kIconBlue},
      {"the disc, right", 0.7, 0.3, kIconBlue},
      {"inside the hook", 0.0, -0.30, kIconBlue},
      {"the hook's top", 0.0, -0.60, kIconWhite},
      {"the hook's right side", 0.30, -0.30, kIconWhite},
      {"the hook's open lower left", -0.25, -0.10, kIconBlue},
      {"the stem", 0.0, 0.12, kIconWhite},
      {"between the stem and the dot", 0.0, 0.32, kIconBlue},
      {"the dot", 0.0, 0.50, kIconWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(at(c.x, c.y), c.colour);
  }
  // The edge of the disc is smoothed: somewhere between clear and opaque.
  bool smoothed = false;
  for (const std::uint32_t pixel : icon) smoothed = smoothed || ((pixel >> 24) > 0 && (pixel >> 24) < 255);
  EXPECT_TRUE(smoothed);
}

// Sampling only where an edge crosses a pixel must not change the icon's look: each
// channel of each pixel as every pixel sampled finely makes it, within a little.
TEST(WindowIcon, TheSameAsSamplingEveryPixel) {
  for (const int size : {16, 24, 32, 48, 64, 128}) {
    SCOPED_TRACE(size);
    const std::vector<std::uint32_t> fast = QuestionIcon(size);
    const std::vector<std::uint32_t> reference = QuestionIconSampled(size);
    ASSERT_EQ(fast.size(), reference.size());
    int worst = 0;
    for (std::size_t i = 0; i < fast.size(); ++i) {
      for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((fast[i] >> shift) & 0xFF);
        const int b = int((reference[i] >> shift) & 0xFF);
        worst = std::max(worst, std::abs(a - b));
      }
    }
    EXPECT_LE(worst, 16);
  }
}

TEST(WindowCaret, BlinksThenStaysAfterTenSecondsWithoutAKey) {
  CaretBlink caret(1000);
  EXPECT_TRUE(caret.Shown());
  EXPECT_TRUE(caret.Blinking(1000));
  EXPECT_TRUE(caret.Tick(1600));
  EXPECT_FALSE(caret.Shown());
  EXPECT_TRUE(caret.Tick(2200));
  EXPECT_TRUE(caret.Shown());
  EXPECT_TRUE(caret.Tick(2800));
  EXPECT_FALSE(caret.Shown());
  // A key: on at once, and blinking again from then.
  caret.Restart(3000);
  EXPECT_TRUE(caret.Shown());
  EXPECT_TRUE(caret.Blinking(12999));
  EXPECT_TRUE(caret.Tick(12900));
  EXPECT_FALSE(caret.Shown());
  // Ten seconds after the key it stops, showing; the timer is no longer needed.
  EXPECT_FALSE(caret.Blinking(13000));
  EXPECT_TRUE(caret.Tick(13000));
  EXPECT_TRUE(caret.Shown());
  EXPECT_FALSE(caret.Tick(13600));
  EXPECT_TRUE(caret.Shown());
  // The clock's wrap after 49 days changes nothing.
  CaretBlink late(0xFFFFFF00u);
  EXPECT_TRUE(late.Blinking(0x00000100u));
}

// The host sleeps until the next tick: the wait keeps the phase of the last key, and ends
// only once the caret is lit for good.
TEST(WindowCaret, WaitsUntilTheNextTickAndNoLongerOnceLit) {
  CaretBlink caret(1000);
  struct Case {
    std::uint32_t now;
    std::uint32_t until;
  };
  for (const Case& c : {Case{1000, 600}, Case{1001, 599}, Case{1599, 1}, Case{1600, 600}, Case{2150, 50}}) {
    EXPECT_EQ(caret.UntilTick(c.now), c.until) << c.now;
  }
  caret.Restart(5000);
  EXPECT_EQ(caret.UntilTick(5100), 500u);
  // Off at the last tick within the ten seconds: one more tick lights it, then none.
  caret.Tick(14600);
  ASSERT_FALSE(caret.Shown());
  EXPECT_FALSE(caret.Blinking(15000));
  EXPECT_TRUE(caret.Ticking(15000));
  caret.Tick(15200);
  EXPECT_TRUE(caret.Shown());
  EXPECT_FALSE(caret.Ticking(15200));
  // Across the clock's wrap as well.
  CaretBlink late(0xFFFFFF00u);
  EXPECT_EQ(late.UntilTick(0x00000100u), 88u);
}

}  // namespace
}  // namespace kvarbunya
