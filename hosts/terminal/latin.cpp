#include "hosts/terminal/latin.h"

#include <cctype>
#include <optional>
#include <string_view>

#include "console/cp1251.h"

namespace kvarbunya {

namespace {

// а to я, in order.
constexpr std::string_view kLetters[32] = {
    "a", "b", "v", "g", "d", "e",  "zh", "z",  "i",  "y",    "k", "l", "m", "n", "o",  "p",
    "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "",  "y", "",  "e", "yu", "ya",
};

struct Letter {
  std::string_view latin;  // in small letters
  bool capital = false;
};

// ё and Ё lie outside the а to я and А to Я runs in Unicode, so they are tested apart. Within a
// run the offset is the table index: ж is 6 past а, which gives "zh".
std::optional<Letter> RussianLetter(char32_t cp) {
  if (cp == U'ё') return Letter{"yo", false};
  if (cp == U'Ё') return Letter{"yo", true};
  if (cp >= U'а' && cp <= U'я') return Letter{kLetters[cp - U'а'], false};
  if (cp >= U'А' && cp <= U'Я') return Letter{kLetters[cp - U'А'], true};
  return std::nullopt;
}

std::string_view Punctuation(char32_t cp) {
  switch (cp) {
    case U'«':
    case U'»':
    case U'„':
    case U'“':
    case U'”': return "\"";
    case U'‘':
    case U'’':
    case U'‚': return "'";
    case U'–':
    case U'—': return "-";
    case U'…': return "...";
    case U'№': return "No.";
    case U'\u00A0': return " ";
    default: return "?";
  }
}

// 0 stands for a position past the end or a byte with no Unicode value. It counts as neither
// capital nor small, so callers may look past the last letter.
char32_t At(std::string_view cp1251, std::size_t i) {
  if (i >= cp1251.size()) return 0;
  return Cp1251ToUnicode(static_cast<unsigned char>(cp1251[i])).value_or(0);
}

// Whether `cp` is a capital letter, Russian or Latin; `small` whether a small one.
bool IsCapital(char32_t cp) {
  const auto letter = RussianLetter(cp);
  // The ASCII bound keeps the argument within what std::isupper accepts.
  return letter ? letter->capital : cp < 0x80 && std::isupper(static_cast<int>(cp)) != 0;
}
bool IsSmall(char32_t cp) {
  const auto letter = RussianLetter(cp);
  return letter ? !letter->capital : cp < 0x80 && std::islower(static_cast<int>(cp)) != 0;
}

}  // namespace

std::string LatinText(std::string_view cp1251) {
  std::string out;
  for (std::size_t i = 0; i < cp1251.size(); ++i) {
    const char32_t cp = At(cp1251, i);
    if (cp < 0x20 || cp == 0x7F) continue;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    const auto letter = RussianLetter(cp);
    if (!letter) {
      out += Punctuation(cp);
      continue;
    }
    std::string latin(letter->latin);
    if (letter->capital && !latin.empty()) {
      // "Жук" is "Zhuk", "ЖУК" is "ZHUK", and so is the last letter of "ВАСЯ".
      const bool in_capitals = IsCapital(At(cp1251, i + 1)) ||
                               (i > 0 && IsCapital(At(cp1251, i - 1)) && !IsSmall(At(cp1251, i + 1)));
      // A lone "Я" has no capital beside it and becomes "Ya"; "Щ" in "ВЩи" has a small letter
      // next, so it becomes "Shch".
      for (std::size_t k = 0; k < latin.size(); ++k) {
        if (k == 0 || in_capitals)
          latin[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(latin[k])));
      }
    }
    out += latin;
  }
  return out;
}

}  // namespace kvarbunya
