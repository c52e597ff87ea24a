/*
 * Holds the message of a modal box as wide text and decides which events close it. The text is
 * decoded once, in the constructor, and kept so that LayOut can fit it again to a new size.
 */
#include "hosts/terminal/error_box.h"

#include "console/cp1251.h"

namespace kvarbunya {

namespace {

std::wstring WideOfUtf8(std::string_view utf8) {
  std::wstring out;
  Utf8Decoder decoder;
  for (const char c : utf8) {
    char32_t cp = 0;
    // A character comes out only with its last byte. A line feed is dropped without a space, so
    // "a\nb" becomes "ab".
    if (decoder.Feed(static_cast<unsigned char>(c), cp) == Utf8Decoder::Status::kChar && cp >= 32 &&
        cp != 127) {
      out += static_cast<wchar_t>(cp);
    }
  }
  return out;
}

}  // namespace

TerminalErrorBox::TerminalErrorBox(std::string_view message, int rows, int columns)
    : text_(WideOfUtf8(message)) {
  LayOut(rows, columns);
}

bool TerminalErrorBox::Dismisses(const HostEvent& event) {
  switch (event.type) {
    case HostEvent::Type::kKey: return event.key == kKeyEnter || event.key == kKeyEscape || event.key == ' ';
    case HostEvent::Type::kBreak:
    case HostEvent::Type::kClose: return true;
    case HostEvent::Type::kResize:
    case HostEvent::Type::kScroll: return false;
  }
  return false;
}

}  // namespace kvarbunya
