/*
 * Finds the font file the window draws with and opens it as a font with a fixed cell. Making the
 * lookup forks a child that asks fontconfig and writes its answer into a pipe, while the parent
 * goes on with other work; Take later reads the pipe to its end, reaps the child and parses the
 * text. ChooseConsoleFont weighs that result against the known file, and Open turns a file into an
 * SDL_ttf font. The lookup's state is the pipe's reading end and the child's id, each -1 when
 * nothing is held.
 */
#include "hosts/window/font.h"

#include <SDL_ttf.h>
#include <errno.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "hosts/posix/signals.h"
#include "hosts/posix/wait.h"
#include "hosts/posix/write_all.h"

namespace kvarbunya {

std::optional<FontFile> FindConsoleFont() {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("monospace:lang=ru"));
  if (pattern == nullptr) return std::nullopt;
  // FcFontMatch expects a pattern that has been through both substitutions, the configuration's
  // rules first and the defaults after them.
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
    // Stays 0, the first face, where the match names no index.
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    // The path belongs to `match`, so it is copied into the result before the pattern is
    // destroyed.
    found = FontFile{reinterpret_cast<const char*>(file), index};
  }
  FcPatternDestroy(match);
  return found;
}

namespace {

// Monotonic, so that setting the system's clock neither shortens nor stretches the wait for the
// child.
std::int64_t NowMs() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

ConsoleFontLookup::ConsoleFontLookup() : deadline_ms_(NowMs() + kFontLookupSeconds * 1000) {
  int ends[2];
  // On failure answer_ stays -1, which Take reports as kNoAnswer.
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  const pid_t child = fork();
  if (child == 0) {
    // The answer: "-" for none, else the face's index, a line end and the file's path.
    close(ends[0]);
    const auto found = FindConsoleFont();
    const std::string answer = found ? std::to_string(found->index) + "\n" + found->path : "-";
    // _exit, not exit: the child must not run the parent's exit handlers or flush its copy of the
    // parent's stdio buffers. A status of 1 tells Take that the text may be cut short.
    _exit(posix::WriteAll(ends[1], answer) == posix::WriteResult::kWritten ? 0 : 1);
  }
  // The parent's copy of the writing end has to go, or the read would never see the end of the
  // answer.
  close(ends[1]);
  if (child < 0) {
    close(ends[0]);
    return;
  }
  child_ = child;
  answer_ = ends[0];
  // Non-blocking, so that Read can empty the pipe and then wait under its own deadline, with
  // signals able to wake it.
  fcntl(answer_, F_SETFL, fcntl(answer_, F_GETFL) | O_NONBLOCK);
}

ConsoleFontLookup::~ConsoleFontLookup() {
  if (answer_ >= 0) close(answer_);
  EndChild();
}

void ConsoleFontLookup::EndChild() {
  if (child_ <= 0) return;
  int status = 0;
  pid_t reaped = 0;
  while ((reaped = waitpid(child_, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  // 0 means the child still runs; after any other result there is nothing left to kill.
  if (reaped == 0) {
    kill(child_, SIGKILL);
    // It dies at once, unless a hung file system holds it: then it is left to end.
    for (int i = 0; i < 20 && waitpid(child_, &status, WNOHANG) == 0; ++i) usleep(1000);
  }
  child_ = -1;
}

// Reads whatever is there before it looks at signals or the clock, so an answer already in the
// pipe is taken even after the deadline.
FontLookupResult::Outcome ConsoleFontLookup::Read(std::string& answer) {
  using Outcome = FontLookupResult::Outcome;
  for (;;) {
    char chunk[512];
    const ssize_t got = read(answer_, chunk, sizeof chunk);
    if (got > 0) {
      answer.append(chunk, std::size_t(got));
      continue;
    }
    if (got == 0) return Outcome::kFound;  // the child closed its end: the answer is whole
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Outcome::kNoAnswer;
    if (posix::BreakOrClosePending()) return Outcome::kSignalled;
    const std::int64_t left = deadline_ms_ - NowMs();
    if (left <= 0) return Outcome::kTimedOut;
    // A signal's wake-up ends the wait too: a break or close ends the lookup, any other
    // (a resize) is waited past.
    if (posix::WaitForInput(answer_, posix::WakeFd(), int(std::min<std::int64_t>(left, 60000))) ==
        posix::InputWait::kFailed) {
      return Outcome::kNoAnswer;
    }
  }
}

FontLookupResult ConsoleFontLookup::Take() {
  using Outcome = FontLookupResult::Outcome;
  if (answer_ < 0) return {Outcome::kNoAnswer, std::nullopt};
  std::string answer;
  Outcome outcome = Read(answer);
  close(answer_);
  answer_ = -1;
  int status = 0;
  // This wait may block, but only once the pipe has ended, when the child has nothing left to do
  // but exit. After any other outcome EndChild kills it instead.
  const bool exited = outcome == Outcome::kFound && child_ > 0 && waitpid(child_, &status, 0) == child_;
  if (exited) child_ = -1;
  EndChild();
  if (outcome != Outcome::kFound) return {outcome, std::nullopt};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {Outcome::kNoAnswer, std::nullopt};
  if (answer == "-") return {Outcome::kNone, std::nullopt};
  const std::size_t line = answer.find('\n');
  // In "2\n/a/b.ttc" the line end is at 1: the index is 2 and the path is the rest. An empty index
  // or an empty path is no answer.
  if (line == std::string::npos || line == 0 || line + 1 == answer.size())
    return {Outcome::kNoAnswer, std::nullopt};
  int index = 0;
  for (std::size_t i = 0; i < line; ++i) {
    // The bound is tested before the next digit is added, so the index never exceeds 10000009 and
    // cannot overflow an int.
    if (answer[i] < '0' || answer[i] > '9' || index > 1000000) return {Outcome::kNoAnswer, std::nullopt};
    index = index * 10 + (answer[i] - '0');
  }
  return {Outcome::kFound, FontFile{answer.substr(line + 1), index}};
}

const char* KnownConsoleFontPath() { return KVARBUNYA_WINDOW_FONT; }

std::optional<FontFile> KnownConsoleFont() {
  if (access(KnownConsoleFontPath(), R_OK) != 0) return std::nullopt;
  return FontFile{KnownConsoleFontPath(), 0};
}

FontChoice ChooseConsoleFont(const FontLookupResult& lookup, const std::optional<FontFile>& known,
                             const char* known_path) {
  using Outcome = FontLookupResult::Outcome;
  if (lookup.outcome == Outcome::kFound && lookup.file) return {lookup.file, "", ""};
  std::string what;
  switch (lookup.outcome) {
    case Outcome::kFound:
    case Outcome::kNoAnswer: what = "fontconfig не дал ответа"; break;
    case Outcome::kNone: what = "fontconfig не знает моноширинного шрифта с кириллицей"; break;
    case Outcome::kTimedOut:
      what = "fontconfig не ответил за " + std::to_string(kFontLookupSeconds) + " секунд";
      break;
    case Outcome::kSignalled: break;
  }
  if (known) {
    // A signal ends the game before anything shows: nothing to say of the font.
    if (lookup.outcome == Outcome::kSignalled) return {known, "", ""};
    return {known,
            "Кварбуня: " + what + ", поэтому текст в окне набран шрифтом DejaVu Sans Mono (" +
                std::string(known_path) + ").\n",
            ""};
  }
  // The switch left `what` empty for a signal; only here, with no font at all, is a reason needed.
  if (lookup.outcome == Outcome::kSignalled) what = "игру закрыли, пока fontconfig искал шрифт";
  return {std::nullopt, "", what + ", а файла шрифта " + std::string(known_path) + " нет"};
}

std::unique_ptr<ConsoleFont> ConsoleFont::Open(const FontFile& file, int pixels) {
  pixels = std::max(pixels, 1);
  TTF_Font* font = TTF_OpenFontIndex(file.path.c_str(), pixels, file.index);
  if (font == nullptr) return nullptr;
  int advance = 0;
  // In a fixed-pitch font one letter's advance serves for all, so "M" gives the cell's width. A
  // font without a usable advance is refused, since layout divides by the cell.
  if (TTF_GlyphMetrics32(font, 'M', nullptr, nullptr, nullptr, nullptr, &advance) != 0 || advance <= 0) {
    TTF_CloseFont(font);
    return nullptr;
  }
  const PixelSize cell{advance, std::max(TTF_FontHeight(font), 1)};
  // The constructor is private, which std::make_unique could not reach. From here the object owns
  // the font.
  return std::unique_ptr<ConsoleFont>(new ConsoleFont(font, cell));
}

ConsoleFont::~ConsoleFont() { TTF_CloseFont(font_); }

}  // namespace kvarbunya
