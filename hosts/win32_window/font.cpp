#include "hosts/win32_window/font.h"

#include <algorithm>
#include <vector>

namespace kvarbunya::win32_window {

namespace {

constexpr const wchar_t* kPreferredFaces[] = {L"Consolas", L"Lucida Console", L"Courier New"};

struct Face {
  std::wstring name;
  bool true_type = false;
};

int CALLBACK AddFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM faces) {
  // Fixed pitch, and not a face for vertical writing ("@...").
  if ((font->lfPitchAndFamily & 0x3) != FIXED_PITCH || font->lfFaceName[0] == L'@') return 1;
  reinterpret_cast<std::vector<Face>*>(faces)->push_back({font->lfFaceName, (type & TRUETYPE_FONTTYPE) != 0});
  return 1;
}

// The fixed-pitch faces with Cyrillic (named `name`, or all where it is empty).
std::vector<Face> CyrillicFixedFaces(const wchar_t* name) {
  std::vector<Face> faces;
  HDC dc = GetDC(nullptr);
  if (dc == nullptr) return faces;
  LOGFONTW wanted = {};
  wanted.lfCharSet = RUSSIAN_CHARSET;
  lstrcpynW(wanted.lfFaceName, name, LF_FACESIZE);
  EnumFontFamiliesExW(dc, &wanted, AddFace, reinterpret_cast<LPARAM>(&faces), 0);
  ReleaseDC(nullptr, dc);
  return faces;
}

}  // namespace

std::optional<std::wstring> ChooseFontFace() {
  for (const wchar_t* preferred : kPreferredFaces) {
    for (const Face& face : CyrillicFixedFaces(preferred)) {
      if (face.name == preferred) return face.name;
    }
  }
  std::vector<Face> faces = CyrillicFixedFaces(L"");
  if (faces.empty()) return std::nullopt;
  // TrueType first (it scales to every size), then by name: the same choice on every
  // start, whatever order the system lists them in.
  std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) {
    if (a.true_type != b.true_type) return a.true_type;
    return a.name < b.name;
  });
  return faces.front().name;
}

ConsoleFont::ConsoleFont(std::wstring face) : face_(std::move(face)), measure_(CreateCompatibleDC(nullptr)) {}

ConsoleFont::~ConsoleFont() {
  if (font_ != nullptr) DeleteObject(font_);
  if (measure_ != nullptr) DeleteDC(measure_);
}

HFONT ConsoleFont::Make(int pixels) const {
  // A negative height is the em: the character's height without the internal leading.
  return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET, OUT_TT_PRECIS,
                     CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, FIXED_PITCH | FF_MODERN, face_.c_str());
}

bool ConsoleFont::Use(int pixels) {
  pixels = std::clamp(pixels, kSmallestFontPixels, kLargestFontPixels);
  if (font_ != nullptr && pixels == pixels_) return true;
  HFONT font = Make(pixels);
  if (font == nullptr) return false;
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;
  pixels_ = pixels;
  return true;
}

PixelSize ConsoleFont::CellAt(int pixels) const {
  pixels = std::clamp(pixels, kSmallestFontPixels, kLargestFontPixels);
  if (const auto known = cells_.find(pixels); known != cells_.end()) return known->second;
  PixelSize cell;
  HFONT font = pixels == pixels_ && font_ != nullptr ? font_ : Make(pixels);
  if (font != nullptr && measure_ != nullptr) {
    const HGDIOBJ before = SelectObject(measure_, font);
    TEXTMETRICW metrics = {};
    if (GetTextMetricsW(measure_, &metrics)) cell = {int(metrics.tmAveCharWidth), int(metrics.tmHeight)};
    // The advance of a wide letter, where the face's average says less.
    SIZE extent = {};
    if (GetTextExtentPoint32W(measure_, L"\u0416", 1, &extent))
      cell.width = std::max(cell.width, int(extent.cx));
    SelectObject(measure_, before);
  }
  if (font != nullptr && font != font_) DeleteObject(font);
  cell = {std::max(cell.width, 1), std::max(cell.height, 1)};
  return cells_[pixels] = cell;
}

}  // namespace kvarbunya::win32_window
