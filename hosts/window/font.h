// The console's font: the fixed-pitch font with Cyrillic that fontconfig chooses for
// "monospace:lang=ru" (no file name is written in the code), opened with SDL_ttf at a
// pixel size, with the cell every character takes: the font's advance by its height.
#pragma once

#include <SDL_ttf.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "hosts/window/layout.h"

namespace kvarbunya {

struct FontFile {
  std::string path;
  int index = 0;  // the face in a collection
};

// The font fontconfig chooses; nullopt when it chooses none, or one without Cyrillic.
std::optional<FontFile> FindConsoleFont();

// FindConsoleFont on a thread of its own, so that fontconfig reads its configuration and
// caches while SDL opens the display; in line, when Take() is called, where no thread
// starts. Fontconfig is the thread's alone until Take() returns.
class ConsoleFontLookup {
 public:
  ConsoleFontLookup();
  ~ConsoleFontLookup();
  ConsoleFontLookup(const ConsoleFontLookup&) = delete;
  ConsoleFontLookup& operator=(const ConsoleFontLookup&) = delete;

  // Waits for the answer, and gives it (called once).
  std::optional<FontFile> Take();

 private:
  std::optional<FontFile> found_;
  std::thread thread_;
};

class ConsoleFont {
 public:
  // Opens `file` with an em of `pixels`; nullptr when SDL_ttf cannot (TTF_Init first).
  static std::unique_ptr<ConsoleFont> Open(const FontFile& file, int pixels);
  ~ConsoleFont();
  ConsoleFont(const ConsoleFont&) = delete;
  ConsoleFont& operator=(const ConsoleFont&) = delete;

  TTF_Font* get() const { return font_; }
  PixelSize Cell() const { return cell_; }

 private:
  ConsoleFont(TTF_Font* font, PixelSize cell) : font_(font), cell_(cell) {}

  TTF_Font* font_;
  PixelSize cell_;
};

}  // namespace kvarbunya
