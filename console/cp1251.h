// The game's one character set: Windows Cyrillic (CP1251), one byte a character.
// Everything here is constexpr so that story text is converted while compiling,
// and the hosts use the same table to show text and to decode keys.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace kvarbunya {

// Unicode code points of CP1251 bytes 0x80..0xFF; 0 marks the one unassigned byte (0x98).
inline constexpr std::array<char16_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

// The Unicode code point of a CP1251 byte, or nullopt for the unassigned 0x98.
constexpr std::optional<char32_t> Cp1251ToUnicode(unsigned char byte) {
  if (byte < 0x80) return char32_t{byte};
  const char16_t cp = kCp1251High[byte - 0x80];
  if (cp == 0) return std::nullopt;
  return char32_t{cp};
}

// The CP1251 byte of a code point, or nullopt when CP1251 has no such character.
constexpr std::optional<unsigned char> UnicodeToCp1251(char32_t cp) {
  if (cp < 0x80) return static_cast<unsigned char>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<unsigned char>(cp - 0x0410 + 0xC0);
  for (std::size_t i = 0; i < kCp1251High.size(); ++i) {
    if (kCp1251High[i] != 0 && kCp1251High[i] == cp) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

// Appends the UTF-8 form of a code point.
constexpr void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The UTF-8 form of each CP1251 byte, worked out while compiling: every one is at most
// three bytes long, the unassigned byte's (U+FFFD) too.
struct Utf8OfByte {
  char bytes[3];
  unsigned char size;
};
static_assert(sizeof(Utf8OfByte) == 4);

constexpr std::array<Utf8OfByte, 256> MakeCp1251Utf8Table() {
  std::array<Utf8OfByte, 256> table = {};
  for (std::size_t index = 0; index != table.size(); ++index) {
    const char32_t cp = Cp1251ToUnicode(static_cast<unsigned char>(index)).value_or(U'\uFFFD');
    Utf8OfByte& utf8 = table[index];
    if (cp < 0x80) {
      utf8 = {{static_cast<char>(cp), 0, 0}, 1};
    } else if (cp < 0x800) {
      utf8 = {{static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F)), 0}, 2};
    } else {
      utf8 = {{static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
               static_cast<char>(0x80 | (cp & 0x3F))},
              3};
    }
  }
  return table;
}

inline constexpr std::array<Utf8OfByte, 256> kCp1251Utf8 = MakeCp1251Utf8Table();

// Appends CP1251 text to `out` as UTF-8, straight from the table. The unassigned byte
// becomes U+FFFD.
inline void AppendCp1251AsUtf8(std::string& out, std::string_view cp1251) {
  const std::size_t start = out.size();
  // Each entry is copied whole, four bytes at once; the one past a character's own is
  // overwritten by the next, and the room for the last one's is cut off at the end.
  out.resize(start + 3 * cp1251.size() + 1);
  char* to = out.data() + start;
  for (const char c : cp1251) {
    const Utf8OfByte& utf8 = kCp1251Utf8[static_cast<unsigned char>(c)];
    std::memcpy(to, &utf8, sizeof utf8);
    to += utf8.size;
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
}

// CP1251 text as UTF-8. The unassigned byte becomes U+FFFD.
inline std::string Cp1251ToUtf8(std::string_view text) {
  std::string out;
  AppendCp1251AsUtf8(out, text);
  return out;
}

// Decodes UTF-8 one byte at a time, as keys arrive. Pure: no I/O.
class Utf8Decoder {
 public:
  enum class Status { kNeedMore, kChar, kInvalid };

  // Feeds one byte. On kChar, `cp` holds the decoded code point.
  constexpr Status Feed(unsigned char byte, char32_t& cp) {
    if (pending_ == 0) {
      if (byte < 0x80) {
        cp = byte;
        return Status::kChar;
      }
      if (byte >= 0xC2 && byte <= 0xDF) return Start(byte & 0x1F, 1, 0x80);
      if (byte >= 0xE0 && byte <= 0xEF) return Start(byte & 0x0F, 2, 0x800);
      if (byte >= 0xF0 && byte <= 0xF4) return Start(byte & 0x07, 3, 0x10000);
      return Status::kInvalid;
    }
    if ((byte & 0xC0) != 0x80) {
      // The sequence is broken; the byte that broke it starts afresh.
      pending_ = 0;
      return Feed(byte, cp);
    }
    value_ = (value_ << 6) | (byte & 0x3F);
    if (--pending_ > 0) return Status::kNeedMore;
    if (value_ < minimum_ || value_ > 0x10FFFF || (value_ >= 0xD800 && value_ <= 0xDFFF)) {
      return Status::kInvalid;
    }
    cp = value_;
    return Status::kChar;
  }

  constexpr bool Idle() const { return pending_ == 0; }

 private:
  constexpr Status Start(char32_t bits, int continuation, char32_t minimum) {
    value_ = bits;
    pending_ = continuation;
    minimum_ = minimum;
    return Status::kNeedMore;
  }

  char32_t value_ = 0;
  char32_t minimum_ = 0;
  int pending_ = 0;
};

// UTF-8 text as CP1251; none where it is not valid UTF-8 or holds a character CP1251 lacks.
inline std::optional<std::string> Utf8ToCp1251(std::string_view utf8) {
  std::string out;
  Utf8Decoder decoder;
  for (const char c : utf8) {
    char32_t cp = 0;
    switch (decoder.Feed(static_cast<unsigned char>(c), cp)) {
      case Utf8Decoder::Status::kNeedMore: continue;
      case Utf8Decoder::Status::kInvalid: return std::nullopt;
      case Utf8Decoder::Status::kChar: break;
    }
    const auto byte = UnicodeToCp1251(cp);
    if (!byte) return std::nullopt;
    out += static_cast<char>(*byte);
  }
  if (!decoder.Idle()) return std::nullopt;
  return out;
}

}  // namespace kvarbunya
