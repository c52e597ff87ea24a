// The game's CP1251 text and the UTF-16 that the Win32 console speaks. Pure: no I/O.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kvarbunya::win32 {

// The UTF-16 unit of a CP1251 byte: every CP1251 character is in the Basic
// Multilingual Plane. The one unassigned byte (0x98) is U+FFFD.
char16_t Cp1251ToUtf16(unsigned char byte);
// CP1251 text as UTF-16, one unit a byte.
std::u16string Cp1251ToUtf16(std::string_view text);
// The CP1251 byte of a UTF-16 unit, or nullopt when CP1251 has no such character (a
// surrogate half included).
std::optional<unsigned char> Utf16ToCp1251(char16_t unit);
// CP1251 text as UTF-8, for pipes.
std::string Cp1251ToUtf8(std::string_view text);

}  // namespace kvarbunya::win32
