// The console's font: the fixed-pitch font with Cyrillic that fontconfig chooses for
// "monospace:lang=ru", opened with SDL_ttf at a pixel size, with the cell every
// character takes: the font's advance by its height. Where fontconfig gives no answer
// in time (a font cache on a hung network mount) or none at all, the window falls back
// on one font file it knows, DejaVu Sans Mono's, which the package recommends.
#pragma once

#include <SDL_ttf.h>

#include <cstdint>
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

// How asking fontconfig ended.
struct FontLookupResult {
  enum class Outcome {
    kFound,      // `file` is its answer
    kNone,       // it knows no fixed-pitch font with Cyrillic
    kNoAnswer,   // the child gave none (it failed, or could not start)
    kTimedOut,   // none within kFontLookupSeconds
    kSignalled,  // a break or close signal came first
  };
  Outcome outcome = Outcome::kNoAnswer;
  std::optional<FontFile> file;
};

inline constexpr int kFontLookupSeconds = 10;

// FindConsoleFont in a child process, so that fontconfig reads its configuration and
// caches while SDL opens the display. Not a thread: once a process has two, every stdio
// call takes its lock, and Xlib's reading of the Compose table in SDL's start slows by
// more than the lookup takes. Made before anything starts a thread.
class ConsoleFontLookup {
 public:
  ConsoleFontLookup();
  ~ConsoleFontLookup();
  ConsoleFontLookup(const ConsoleFontLookup&) = delete;
  ConsoleFontLookup& operator=(const ConsoleFontLookup&) = delete;

  // Waits for the answer (called once), until kFontLookupSeconds after the start and not past a
  // break or close signal, whose flag is left for the window to take. A child that has
  // not answered by then is killed: fontconfig is not asked again in this process, where
  // it would hang the same way.
  FontLookupResult Take();

 private:
  // Reads the answer until the child closes its end, the time is up or a signal comes.
  FontLookupResult::Outcome Read(std::string& answer);
  // Ends the child, if it has not ended, and reaps it where it can without waiting (a
  // process stuck in a hung file system dies only once the file system answers).
  void EndChild();

  std::int64_t deadline_ms_;  // kFontLookupSeconds after the child started, on CLOCK_MONOTONIC
  int child_ = -1;            // the process's id
  int answer_ = -1;           // the pipe's end it writes the answer to
};

// The font file the window falls back on; nullopt where it is not there to read.
std::optional<FontFile> KnownConsoleFont();
// Its path, as the build gives it.
const char* KnownConsoleFontPath();

// The font the window uses after asking fontconfig, and what standard error is to say
// of it (UTF-8, a whole line, or empty): the answer; or the known font, saying so; or,
// without that, none, and `why` says why (for the line that the window did not open).
struct FontChoice {
  std::optional<FontFile> file;
  std::string notice;
  std::string why;
};
FontChoice ChooseConsoleFont(const FontLookupResult& lookup, const std::optional<FontFile>& known,
                             const char* known_path);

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
