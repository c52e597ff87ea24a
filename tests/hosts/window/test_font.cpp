// The window's tests measure cells, zoom steps and where the text stands in DejaVu Sans
// Mono: before any test asks fontconfig, it is pointed at the tests' own configuration,
// which shows that one font, whichever other monospace font the machine has and
// prefers (Noto Sans Mono has other cells).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "hosts/window/font.h"

namespace kvarbunya {
namespace {

const bool kTestFontChosen = setenv("FONTCONFIG_FILE", KV_WINDOW_TEST_FONTS, 1) == 0;

TEST(WindowTestFont, IsDejaVuSansMonoWhateverTheDesktopPrefers) {
  ASSERT_TRUE(kTestFontChosen);
  const std::optional<FontFile> font = FindConsoleFont();
  ASSERT_TRUE(font.has_value());
  EXPECT_EQ(font->path, KV_WINDOW_FONT);
  EXPECT_EQ(font->index, 0);
}

}  // namespace
}  // namespace kvarbunya
