/*
 * Turns UTF-8 into UTF-16 with Windows line ends, then hands it to the clipboard in a global
 * memory block, which stays this code's to free until SetClipboardData succeeds.
 */
#include "hosts/win32_window/clipboard.h"

#include <cstring>

namespace kvarbunya::win32_window {

std::wstring ClipboardText(std::string_view utf8) {
  std::wstring wide;
  if (!utf8.empty()) {
    // The first call only counts the units, the second fills them. Empty text skips both, as a
    // length of 0 is an error to this function.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    wide.resize(std::size_t(length));
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
  }
  std::wstring text;
  text.reserve(wide.size() + wide.size() / 16);
  for (const wchar_t c : wide) {
    if (c == L'\n') text += L'\r';
    text += c;
  }
  return text;
}

bool CopyToClipboard(HWND owner, std::string_view utf8) {
  const std::wstring text = ClipboardText(utf8);
  // The terminating zero is included: "a\nb" becomes 4 units, so 10 bytes.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory == nullptr) return false;
  void* at = GlobalLock(memory);
  if (at == nullptr) {
    GlobalFree(memory);
    return false;
  }
  std::memcpy(at, text.c_str(), bytes);
  GlobalUnlock(memory);
  if (!OpenClipboard(owner)) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  // Once it is set, the memory is the clipboard's.
  const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  CloseClipboard();
  if (!set) GlobalFree(memory);
  return set;
}

}  // namespace kvarbunya::win32_window
