// Text onto the Windows clipboard, as Unicode text (CF_UNICODETEXT), its lines ended as
// Windows ends them.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace kvarbunya::win32_window {

// UTF-8 as UTF-16, every "\n" as "\r\n"; what is no UTF-8 is U+FFFD.
std::wstring ClipboardText(std::string_view utf8);

// Puts `utf8` on the clipboard for `owner`; false where the clipboard could not be had.
bool CopyToClipboard(HWND owner, std::string_view utf8);

}  // namespace kvarbunya::win32_window
