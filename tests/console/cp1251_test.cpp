// The game's character set against glibc's own CP1251 converter, and the decoding of
// UTF-8 input.
#include "console/cp1251.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

#include "console/story_text.h"

namespace kvarbunya {
namespace {

// Converts with iconv; nullopt when iconv refuses the input.
std::optional<std::string> Iconv(const char* to, const char* from, const std::string& input) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in = input;
  std::string out(16, '\0');
  char* in_ptr = in.data();
  std::size_t in_left = in.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  const std::size_t result = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (result == static_cast<std::size_t>(-1)) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

TEST(Cp1251, EveryByteMatchesIconv) {
  ASSERT_TRUE(Iconv("UTF-8", "CP1251", "A")) << "glibc has no CP1251 converter";
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    const auto expected = Iconv("UTF-8", "CP1251", one);
    const auto cp = Cp1251ToUnicode(static_cast<unsigned char>(byte));
    EXPECT_EQ(cp.has_value(), expected.has_value()) << "byte " << byte;
    if (cp && expected) {
      std::string ours;
      AppendUtf8(ours, *cp);
      EXPECT_EQ(ours, *expected) << "byte " << byte;
      EXPECT_EQ(Cp1251ToUtf8(one), *expected) << "byte " << byte;
    }
  }
}

TEST(Cp1251, AppendingTextKeepsWhatIsThereAndConvertsEveryByteInTurn) {
  // All 256 bytes in one string, converted at once behind text already there; the
  // unassigned byte (0x98) becomes U+FFFD.
  std::string all;
  std::string expected = "prefix ";
  for (int byte = 0; byte < 256; ++byte) {
    all += static_cast<char>(byte);
    AppendUtf8(expected, Cp1251ToUnicode(static_cast<unsigned char>(byte)).value_or(U'\uFFFD'));
  }
  std::string out = "prefix ";
  AppendCp1251AsUtf8(out, all);
  EXPECT_EQ(out, expected);
  EXPECT_NE(out.find("\xEF\xBF\xBD"), std::string::npos);
  AppendCp1251AsUtf8(out, "");
  EXPECT_EQ(out, expected);
}

TEST(Cp1251, EveryCodePointOfTheBasicPlaneMapsBackAsIconvDoes) {
  for (char32_t cp = 1; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string utf8;
    AppendUtf8(utf8, cp);
    const auto expected = Iconv("CP1251", "UTF-8", utf8);
    const auto ours = UnicodeToCp1251(cp);
    ASSERT_EQ(ours.has_value(), expected.has_value()) << "U+" << std::hex << unsigned(cp);
    if (ours) {
      ASSERT_EQ(std::string(1, static_cast<char>(*ours)), *expected) << "U+" << std::hex << unsigned(cp);
    }
  }
}

TEST(Utf8Decoder, DecodesAndRejectsByteByByte) {
  struct Case {
    std::string bytes;
    std::vector<char32_t> chars;  // what comes out; invalid sequences give nothing
  };
  const Case cases[] = {
      {"a", {U'a'}},
      {"я", {U'я'}},
      {"€ё", {U'€', U'ё'}},
      {"😀", {U'😀'}},
      {"\xC0\xAF", {}},      // an overlong form
      {"\xED\xA0\x80", {}},  // a surrogate
      {"\xFF"
       "b",
       {U'b'}},  // a byte that never starts a character
      {"\xD0"
       "b",
       {U'b'}},                  // the byte that breaks a sequence starts afresh
      {"\xF4\x90\x80\x80", {}},  // beyond U+10FFFF
  };
  for (const Case& c : cases) {
    Utf8Decoder decoder;
    std::vector<char32_t> got;
    for (const char byte : c.bytes) {
      char32_t cp = 0;
      if (decoder.Feed(static_cast<unsigned char>(byte), cp) == Utf8Decoder::Status::kChar) got.push_back(cp);
    }
    EXPECT_EQ(got, c.chars) << c.bytes;
  }
}

// A story line keeps its text as written beside the CP1251 made of it: the two say the same.
TEST(StoryLine, KeepsItsUtf8BesideItsCp1251) {
  constexpr StoryLine lines[] = {"Кварбуня"_line, "- Идите к Черту! - ответили Васе."_line, "THE END"_line,
                                 "«Ёж» №1…"_line};
  for (const StoryLine& line : lines) {
    EXPECT_EQ(Cp1251ToUtf8(line.cp1251), line.utf8);
    EXPECT_EQ(std::string_view(line), line.cp1251);
  }
  EXPECT_EQ("Кварбуня"_line.cp1251.size(), 8u);
  EXPECT_TRUE(StoryLine("typed").utf8.empty());  // a line made while playing has none
}

}  // namespace
}  // namespace kvarbunya
