#include "console/close_keys.h"

#include <iterator>

namespace kvarbunya {

namespace {

// Longest first; each says the game is over while it can, then how to close.
constexpr std::string_view kWordings[] = {
    "Игра окончена. Чтобы закрыть окно, нажмите Esc, q или F10.",
    "Игра окончена. Esc, q, F10 — закрыть окно",
    "Игра окончена. Esc — закрыть",
    "Игра окончена",
    "Esc",
};

int CharactersOf(std::string_view utf8) {
  int count = 0;
  for (const char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

std::string_view FinishedWindowLine(int columns) {
  for (const std::string_view wording : kWordings) {
    if (CharactersOf(wording) <= columns) return wording;
  }
  return kWordings[std::size(kWordings) - 1];
}

}  // namespace kvarbunya
