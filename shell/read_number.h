// The run-time's whole-number reading, as the wish list uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kvarbunya {

// Converts one word: an optional "+" or "-", then decimal digits worth at most
// 2147483647, or "$" and hexadecimal digits that fit in 32 bits (above 7FFFFFFF the
// value comes out negative). Anything else is not a number.
std::optional<std::int32_t> ParseWholeNumber(std::string_view word);

// The longest part of a word that is converted; the rest of it is discarded.
inline constexpr std::size_t kNumberWordLimit = 32;

}  // namespace kvarbunya
