// The window's tests measure cells, zoom steps and where the text stands in DejaVu Sans
// Mono: before any test asks fontconfig, it is pointed at the tests' own configuration,
// which shows that one font, whichever other monospace font the machine has and
// prefers (Noto Sans Mono has other cells).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "hosts/window/font.h"

namespace kvarbunya {
namespace {

const bool kTestFontChosen = setenv("FONTCONFIG_FILE", KV_WINDOW_TEST_FONTS, 1) == 0;

TEST(WindowTestFont, IsDejaVuSansMonoWhateverTheDesktopPrefers) {
  ASSERT_TRUE(kTestFontChosen);
  const std::optional<FontFile> font = FindConsoleFont();
  ASSERT_TRUE(font.has_value());
  EXPECT_EQ(font->path, KnownConsoleFontPath());
  EXPECT_EQ(font->index, 0);
}

// Where fontconfig gives no font, the window falls back on the one it knows, and says
// so in a line of its own; without that file it opens no window, and says why.
TEST(WindowFontChoice, TheAnswerOrTheKnownFontOrNone) {
  using Outcome = FontLookupResult::Outcome;
  constexpr const char* kAnswer = "/fonts/Answer.ttf";
  constexpr const char* kKnown = "/fonts/Known.ttf";
  enum class Known { kThere, kMissing };
  struct Case {
    const char* what;
    Outcome outcome;
    Known known;
    const char* file;  // the path chosen; nullptr for none
    std::string notice;
    std::string why;
  };
  const Case cases[] = {
      {"the answer", Outcome::kFound, Known::kThere, kAnswer, "", ""},
      {"the answer, without the known file", Outcome::kFound, Known::kMissing, kAnswer, "", ""},
      {"none known to fontconfig", Outcome::kNone, Known::kThere, kKnown,
       "Кварбуня: fontconfig не знает моноширинного шрифта с кириллицей, поэтому текст в окне набран "
       "шрифтом DejaVu Sans Mono (/fonts/Known.ttf).\n",
       ""},
      {"no answer", Outcome::kNoAnswer, Known::kThere, kKnown,
       "Кварбуня: fontconfig не дал ответа, поэтому текст в окне набран шрифтом DejaVu Sans Mono "
       "(/fonts/Known.ttf).\n",
       ""},
      {"no answer in time", Outcome::kTimedOut, Known::kThere, kKnown,
       "Кварбуня: fontconfig не ответил за 10 секунд, поэтому текст в окне набран шрифтом DejaVu Sans Mono "
       "(/fonts/Known.ttf).\n",
       ""},
      {"a signal", Outcome::kSignalled, Known::kThere, kKnown, "", ""},
      {"no answer in time, without the known file", Outcome::kTimedOut, Known::kMissing, nullptr, "",
       "fontconfig не ответил за 10 секунд, а файла шрифта /fonts/Known.ttf нет"},
      {"a signal, without the known file", Outcome::kSignalled, Known::kMissing, nullptr, "",
       "игру закрыли, пока fontconfig искал шрифт, а файла шрифта /fonts/Known.ttf нет"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FontLookupResult lookup;
    lookup.outcome = c.outcome;
    if (c.outcome == Outcome::kFound) lookup.file = FontFile{kAnswer, 2};
    std::optional<FontFile> known;
    if (c.known == Known::kThere) known = FontFile{kKnown, 0};
    const FontChoice choice = ChooseConsoleFont(lookup, known, kKnown);
    ASSERT_EQ(choice.file.has_value(), c.file != nullptr);
    if (choice.file) {
      EXPECT_EQ(choice.file->path, c.file);
      EXPECT_EQ(choice.file->index, c.file == kAnswer ? 2 : 0);
    }
    EXPECT_EQ(choice.notice, c.notice);
    EXPECT_EQ(choice.why, c.why);
  }
}

}  // namespace
}  // namespace kvarbunya
