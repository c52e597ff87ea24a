// The window's font: a fixed-pitch face with Cyrillic, the first of Consolas, Lucida
// Console and Courier New that the system has, else (as under Wine, which brings none
// of them) the first such TrueType face by name, else any fixed-pitch face with
// Cyrillic; opened at any em in pixels, with the cell every character takes: the font's
// advance by its height.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>

#include "hosts/win32_window/layout.h"

namespace kvarbunya::win32_window {

// The face chosen; nullopt where the system has no fixed-pitch face with Cyrillic.
std::optional<std::wstring> ChooseFontFace();

// The face in the size the window draws in, and the cell of every size asked about,
// each measured once.
class ConsoleFont {
 public:
  explicit ConsoleFont(std::wstring face);
  ~ConsoleFont();
  ConsoleFont(const ConsoleFont&) = delete;
  ConsoleFont& operator=(const ConsoleFont&) = delete;

  const std::wstring& Face() const { return face_; }
  // Draws from now on at an em of `pixels`; false, with the font as it was, where that
  // size cannot be made.
  bool Use(int pixels);
  HFONT Font() const { return font_; }
  int Pixels() const { return pixels_; }
  PixelSize Cell() const { return CellAt(pixels_); }
  // The cell at an em of `pixels`.
  PixelSize CellAt(int pixels) const;

 private:
  HFONT Make(int pixels) const;

  std::wstring face_;
  HDC measure_;  // a memory DC to measure in
  HFONT font_ = nullptr;
  int pixels_ = 0;
  mutable std::map<int, PixelSize> cells_;
};

}  // namespace kvarbunya::win32_window
