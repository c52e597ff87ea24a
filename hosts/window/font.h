// The console's font: the fixed-pitch font with Cyrillic that fontconfig chooses for
// "monospace:lang=ru" (no file name is written in the code), opened with SDL_ttf at a
// pixel size, with the cell every character takes: the font's advance by its height.
#pragma once

#include <SDL_ttf.h>

#include <memory>
#include <optional>
#include <string>

#include "hosts/window/layout.h"

namespace kvarbunya {

struct FontFile {
  std::string path;
  int index = 0;  // the face in a collection
};

// The font fontconfig chooses; nullopt when it chooses none, or one without Cyrillic.
std::optional<FontFile> FindConsoleFont();

// FindConsoleFont in a child process, so that fontconfig reads its configuration and
// caches while SDL opens the display; in line, when Take() is called, where no child
// starts or it gives no answer. Not a thread: once a process has two, every stdio call
// takes its lock, and Xlib's reading of the Compose table in SDL's start slows by more
// than the lookup takes. Made before anything starts a thread.
class ConsoleFontLookup {
 public:
  ConsoleFontLookup();
  ~ConsoleFontLookup();
  ConsoleFontLookup(const ConsoleFontLookup&) = delete;
  ConsoleFontLookup& operator=(const ConsoleFontLookup&) = delete;

  // Waits for the answer, and gives it (called once).
  std::optional<FontFile> Take();

 private:
  // Ends the child, if any, and reads what it wrote; whether it wrote an answer.
  bool Finish(std::string& answer);

  int child_ = -1;   // the process's id
  int answer_ = -1;  // the pipe's end it writes the answer to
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
