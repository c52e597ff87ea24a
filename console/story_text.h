// Story lines are written in UTF-8 in the source and become CP1251 while compiling:
//
//   t.ShowLines({"Первая строка отрывка."_line, "Вторая."_line});
//
// A line that is empty, longer than 103 characters, holds a control character or a
// character CP1251 lacks does not compile; the error names the fault. A story line keeps
// its UTF-8 beside its CP1251, so that a host that writes UTF-8 converts nothing.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "console/cp1251.h"

namespace kvarbunya {

inline constexpr std::size_t kLongestStoryLine = 103;

// A printed line: its CP1251, and the same text in UTF-8 where that was made while
// compiling (every story line); a line made while playing (a typed line) has none.
struct StoryLine {
  std::string_view cp1251;
  std::string_view utf8;

  constexpr StoryLine(std::string_view cp1251_text,
                      std::string_view utf8_text = {})  // NOLINT: implicit by design
      : cp1251(cp1251_text), utf8(utf8_text) {}
  constexpr operator std::string_view() const { return cp1251; }  // NOLINT: implicit by design
};

namespace story_text {

// Declared and never defined: reaching one while compiling a line stops the build,
// and the compiler's message carries the function's name.
void story_line_is_empty();
void story_line_is_longer_than_103_characters();
void story_line_has_a_control_character();
void story_line_has_a_character_cp1251_lacks();
void story_line_is_not_valid_utf8();

template <std::size_t N>
struct Utf8Literal {
  char chars[N] = {};
  consteval Utf8Literal(const char (&text)[N]) {  // NOLINT: implicit by design
    for (std::size_t i = 0; i < N; ++i) chars[i] = text[i];
  }
};

template <std::size_t N>
struct Cp1251Line {
  std::array<char, N> chars = {};
  std::size_t size = 0;
};

template <std::size_t N>
consteval Cp1251Line<N> Convert(const Utf8Literal<N>& literal) {
  Cp1251Line<N> line;
  Utf8Decoder decoder;
  for (std::size_t i = 0; i + 1 < N; ++i) {
    char32_t cp = 0;
    switch (decoder.Feed(static_cast<unsigned char>(literal.chars[i]), cp)) {
      case Utf8Decoder::Status::kNeedMore: continue;
      case Utf8Decoder::Status::kInvalid: story_line_is_not_valid_utf8(); break;
      case Utf8Decoder::Status::kChar: break;
    }
    if (cp < 0x20 || cp == 0x7F) story_line_has_a_control_character();
    const auto byte = UnicodeToCp1251(cp);
    if (!byte) story_line_has_a_character_cp1251_lacks();
    if (line.size == kLongestStoryLine) story_line_is_longer_than_103_characters();
    line.chars[line.size++] = static_cast<char>(*byte);
  }
  if (!decoder.Idle()) story_line_is_not_valid_utf8();
  if (line.size == 0) story_line_is_empty();
  return line;
}

template <Utf8Literal S>
inline constexpr auto kLine = Convert(S);

}  // namespace story_text

// A story line in CP1251, checked while compiling, with its UTF-8 as written.
template <story_text::Utf8Literal S>
consteval StoryLine operator""_line() {
  return StoryLine(std::string_view(story_text::kLine<S>.chars.data(), story_text::kLine<S>.size),
                   std::string_view(S.chars, sizeof S.chars - 1));
}

}  // namespace kvarbunya
