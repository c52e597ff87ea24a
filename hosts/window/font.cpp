/*
 * Finds the console's font through fontconfig and opens it with SDL_ttf. The lookup runs in a
 * forked child that writes its answer to a pipe; Take reads it, and does the lookup itself if the
 * child failed or its answer cannot be parsed. The font is then opened at a pixel size and
 * measured for its cell.
 */
#include "hosts/window/font.h"

#include <SDL_ttf.h>
#include <errno.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "hosts/posix/write_all.h"

namespace kvarbunya {

std::optional<FontFile> FindConsoleFont() {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("monospace:lang=ru"));
  if (pattern == nullptr) return std::nullopt;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return std::nullopt;
  std::optional<FontFile> found;
  FcChar8* file = nullptr;
  FcCharSet* characters = nullptr;
  // A font without Cyrillic would show the story as empty boxes.
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
      FcPatternGetCharSet(match, FC_CHARSET, 0, &characters) == FcResultMatch &&
      FcCharSetHasChar(characters, 0x0416) && FcCharSetHasChar(characters, 0x044F)) {
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    // `file` points into `match`, so the path is copied before the pattern is destroyed.
    found = FontFile{reinterpret_cast<const char*>(file), index};
  }
  FcPatternDestroy(match);
  return found;
}

ConsoleFontLookup::ConsoleFontLookup() {
  int ends[2];
  // child_ stays -1 here and after a failed fork, which makes Take look the font up in line.
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  const pid_t child = fork();
  if (child == 0) {
    // The answer: "-" for none, else the face's index, a line end and the file's path.
    close(ends[0]);
    const auto found = FindConsoleFont();
    const std::string answer = found ? std::to_string(found->index) + "\n" + found->path : "-";
    // _exit leaves out the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be written twice.
    _exit(posix::WriteAll(ends[1], answer) == posix::WriteResult::kWritten ? 0 : 1);
  }
  // While the parent held this end open, its read would never see the end of the answer.
  close(ends[1]);
  if (child < 0) {
    close(ends[0]);
    return;
  }
  child_ = child;
  answer_ = ends[0];
}

ConsoleFontLookup::~ConsoleFontLookup() {
  // Spares the wait for a lookup nobody needs; after Take, child_ is -1 and nothing is killed.
  if (child_ > 0) kill(child_, SIGKILL);
  std::string ignored;
  Finish(ignored);
}

bool ConsoleFontLookup::Finish(std::string& answer) {
  // Read to the end before waitpid: a child blocked on a full pipe would never exit.
  if (answer_ >= 0) {
    char chunk[512];
    for (;;) {
      const ssize_t got = read(answer_, chunk, sizeof chunk);
      if (got > 0) {
        answer.append(chunk, std::size_t(got));
      } else if (got == 0 || errno != EINTR) {
        break;
      }
    }
    close(answer_);
    answer_ = -1;
  }
  if (child_ <= 0) return false;
  int status = 0;
  while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && !answer.empty();
}

std::optional<FontFile> ConsoleFontLookup::Take() {
  std::string answer;
  if (!Finish(answer)) return FindConsoleFont();
  if (answer == "-") return std::nullopt;
  const std::size_t line = answer.find('\n');
  if (line == std::string::npos || line == 0 || line + 1 == answer.size()) return FindConsoleFont();
  int index = 0;
  for (std::size_t i = 0; i < line; ++i) {
    // The limit is tested before each digit is added, so the index stays at 10000009 or below and
    // cannot overflow.
    if (answer[i] < '0' || answer[i] > '9' || index > 1000000) return FindConsoleFont();
    index = index * 10 + (answer[i] - '0');
  }
  return FontFile{answer.substr(line + 1), index};
}

std::unique_ptr<ConsoleFont> ConsoleFont::Open(const FontFile& file, int pixels) {
  pixels = std::max(pixels, 1);
  TTF_Font* font = TTF_OpenFontIndex(file.path.c_str(), pixels, file.index);
  if (font == nullptr) return nullptr;
  int advance = 0;
  // The font is fixed-pitch, so the advance of "M" serves as the width of every cell.
  if (TTF_GlyphMetrics32(font, 'M', nullptr, nullptr, nullptr, nullptr, &advance) != 0 || advance <= 0) {
    TTF_CloseFont(font);
    return nullptr;
  }
  const PixelSize cell{advance, std::max(TTF_FontHeight(font), 1)};
  return std::unique_ptr<ConsoleFont>(new ConsoleFont(font, cell));
}

ConsoleFont::~ConsoleFont() { TTF_CloseFont(font_); }

}  // namespace kvarbunya
