// Text shown narrower than the screen buffer: which rows make one paragraph, and how a
// paragraph wraps between words. Presentation only: the buffer keeps its rows.
//
// A row whose sentence goes on in the next row is joined with it before wrapping, so
// that a paragraph fills each row of a narrow view. The story's rows decide it by
// their text: a row that opens in lower case or with a number goes on from the row
// above; so does any row after one that stops mid-sentence. Never joined: a blank row,
// a row set apart by leading blanks (the title screen), a line in English (the ending
// headers), a menu option and the row that opens the next, a line of speech. Where the
// console waited and what a typed line echoed is not text; the presenter keeps those
// apart itself. Pure: CP1251 text in, decisions and pieces out.
#pragma once

#include <string_view>
#include <vector>

namespace kvarbunya {

// Does the sentence of `upper` (a row as printed, trailing blanks left out) go on in
// `lower`, the row printed right after it?
bool ContinuesInNextRow(std::string_view upper, std::string_view lower);

// A row that opens with the option's number, a full stop and a space: «3. Пойти дальше».
// The number's key is its first digit (no menu has more than nine options); the wish
// list's numbers are typed.
bool IsOptionRow(std::string_view row);

// A piece of a paragraph, shown as one row.
struct TextPiece {
  int start = 0;   // where it starts in the paragraph's text
  int length = 0;  // characters

  friend bool operator==(const TextPiece&, const TextPiece&) = default;
};

// `text` wrapped to `width` columns: at least one piece, each at most `width` long,
// broken at the last space that fits (a word longer than `width` is cut). The spaces a
// row is broken at are shown on neither side.
std::vector<TextPiece> WrapText(std::string_view text, int width);

}  // namespace kvarbunya
