#include "hosts/window/font.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <system_error>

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
    found = FontFile{reinterpret_cast<const char*>(file), index};
  }
  FcPatternDestroy(match);
  return found;
}

ConsoleFontLookup::ConsoleFontLookup() {
  try {
    thread_ = std::thread([this] { found_ = FindConsoleFont(); });
  } catch (const std::system_error&) {
    // No thread: Take() asks fontconfig itself.
  }
}

ConsoleFontLookup::~ConsoleFontLookup() {
  if (thread_.joinable()) thread_.join();
}

std::optional<FontFile> ConsoleFontLookup::Take() {
  if (thread_.joinable()) {
    thread_.join();
  } else {
    found_ = FindConsoleFont();
  }
  return std::move(found_);
}

std::unique_ptr<ConsoleFont> ConsoleFont::Open(const FontFile& file, int pixels) {
  pixels = std::max(pixels, 1);
  TTF_Font* font = TTF_OpenFontIndex(file.path.c_str(), pixels, file.index);
  if (font == nullptr) return nullptr;
  int advance = 0;
  if (TTF_GlyphMetrics32(font, 'M', nullptr, nullptr, nullptr, nullptr, &advance) != 0 || advance <= 0) {
    TTF_CloseFont(font);
    return nullptr;
  }
  const PixelSize cell{advance, std::max(TTF_FontHeight(font), 1)};
  return std::unique_ptr<ConsoleFont>(new ConsoleFont(font, cell));
}

ConsoleFont::~ConsoleFont() { TTF_CloseFont(font_); }

}  // namespace kvarbunya
