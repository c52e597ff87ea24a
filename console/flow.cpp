#include "console/flow.h"

#include <algorithm>

namespace kvarbunya {

namespace {

// CP1251: а..я are 0xE0..0xFF, ё 0xB8; А..Я 0xC0..0xDF, Ё 0xA8.
bool IsLowerCase(unsigned char c) { return (c >= 'a' && c <= 'z') || c >= 0xE0 || c == 0xB8; }
bool IsCyrillic(unsigned char c) { return c >= 0xC0 || c == 0xA8 || c == 0xB8; }
bool IsLatin(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

unsigned char First(std::string_view row) { return static_cast<unsigned char>(row.front()); }

// The title screen's row opens with blanks; an ending's header is in English.
bool IsSetApart(std::string_view row) {
  if (row.front() == ' ') return true;
  bool latin = false;
  for (const char c : row) {
    const auto u = static_cast<unsigned char>(c);
    if (IsCyrillic(u)) return false;
    latin = latin || IsLatin(u);
  }
  return latin;
}

bool IsSpeech(std::string_view row) { return row.size() >= 2 && row[0] == '-' && row[1] == ' '; }

// Its last character that is not a closing quote or bracket ends a sentence. CP1251's
// «…» is 0x85, its closing » 0xBB.
bool EndsSentence(std::string_view row) {
  std::size_t end = row.size();
  while (end > 0) {
    const auto c = static_cast<unsigned char>(row[end - 1]);
    if (c != 0xBB && c != ')' && c != '"' && c != '\'') break;
    --end;
  }
  if (end == 0) return true;
  switch (static_cast<unsigned char>(row[end - 1])) {
    case '.':
    case '!':
    case '?':
    case ':':
    case 0x85: return true;
    default: return false;
  }
}

}  // namespace

bool IsOptionRow(std::string_view row) {
  std::size_t digits = 0;
  while (digits < row.size() && IsDigit(static_cast<unsigned char>(row[digits]))) ++digits;
  return digits > 0 && digits <= 2 && row.substr(digits, 2) == ". ";
}

bool ContinuesInNextRow(std::string_view upper, std::string_view lower) {
  if (upper.empty() || lower.empty()) return false;
  if (IsSetApart(upper) || IsSetApart(lower)) return false;
  if (IsOptionRow(lower) || IsSpeech(lower)) return false;
  if (IsLowerCase(First(lower)) || IsDigit(First(lower))) return true;
  // An option's own next row opens in lower case or with a number; a capital there
  // starts the text after the menu.
  if (IsOptionRow(upper)) return false;
  return !EndsSentence(upper);
}

std::vector<TextPiece> WrapText(std::string_view text, int width) {
  width = std::max(width, 1);
  std::vector<TextPiece> pieces;
  int start = 0;
  const int end = int(text.size());
  while (end - start > width) {
    // The last space that leaves the piece no longer than the row: it may stand just
    // past the piece's end.
    int cut = -1;
    for (int at = start + width; at > start; --at) {
      if (text[std::size_t(at)] == ' ') {
        cut = at;
        break;
      }
    }
    int length = width;  // no space: the word is cut
    int next = start + width;
    if (cut > start) {
      length = cut - start;
      while (length > 0 && text[std::size_t(start + length - 1)] == ' ') --length;
      next = cut;
      while (next < end && text[std::size_t(next)] == ' ') ++next;
      if (length == 0) {  // only spaces before it: cut the row as it stands instead
        length = width;
        next = start + width;
      }
    }
    pieces.push_back({start, length});
    start = next;
  }
  if (start < end || pieces.empty()) pieces.push_back({start, end - start});
  return pieces;
}

}  // namespace kvarbunya
