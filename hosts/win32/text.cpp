/*
 * Converts between CP1251 and UTF-16 one character at a time, by way of Unicode code points.
 */
#include "hosts/win32/text.h"

#include "console/cp1251.h"

namespace kvarbunya::win32 {

char16_t Cp1251ToUtf16(unsigned char byte) {
  return static_cast<char16_t>(Cp1251ToUnicode(byte).value_or(U'\uFFFD'));
}

std::u16string Cp1251ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char c : text) out += Cp1251ToUtf16(static_cast<unsigned char>(c));
  return out;
}

std::optional<unsigned char> Utf16ToCp1251(char16_t unit) {
  if (unit >= 0xD800 && unit <= 0xDFFF) return std::nullopt;
  return UnicodeToCp1251(unit);
}

// The qualified name reaches the function in the outer namespace; without it this one would call
// itself without end.
std::string Cp1251ToUtf8(std::string_view text) { return kvarbunya::Cp1251ToUtf8(text); }

}  // namespace kvarbunya::win32
