// The terminal console's key decoder: any run of get_wch results, characters and key
// codes, with the waits for the rest of a sequence running out anywhere. And any bytes
// as a whole escape sequence.
#include <curses.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "hosts/terminal/keys.h"
#include "tests/fuzz/fuzz_host.h"

namespace {

// Key codes that ncurses makes up at run time for keys with modifiers, as keybound
// gives them: a few that mean something, and the rest unknown.
std::string SequenceOf(int code) {
  switch (code % 4) {
    case 0: return "\x1b[1;5H";  // Ctrl+Home
    case 1: return "\x1b[1;3S";  // Alt+F4
    case 2: return "\x1b[";      // a torn one
    default: return "";
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvarbunya;
  static_cast<void>(MeaningOfSequence(std::string_view(reinterpret_cast<const char*>(data), size)));

  TerminalKeyDecoder decoder(SequenceOf);
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const std::uint8_t kind = data[i];
    const std::uint8_t value = data[i + 1];
    DecodedInput decoded;
    switch (kind % 5) {
      case 0:
      case 1: decoded = decoder.Feed(TerminalInput::Character(value)); break;
      case 2: decoded = decoder.Feed(TerminalInput::Character(0x400 + value + 0x100 * (kind >> 4))); break;
      case 3: decoded = decoder.Feed(TerminalInput::KeyCode(KEY_MIN + value + 0x100 * (kind >> 6))); break;
      default:
        if (decoder.NextWait() != TerminalKeyDecoder::Wait::kForever) {
          decoded = decoder.Expire();
          KV_FUZZ_CHECK(decoder.NextWait() == TerminalKeyDecoder::Wait::kForever, "pending after expiry");
        }
        break;
    }
    if (decoded.kind == DecodedInput::Kind::kEvent && decoded.event.type == HostEvent::Type::kKey) {
      KV_FUZZ_CHECK(decoded.event.key != 0, "NUL as a key");
    }
  }
  // Whatever is left pending ends when the wait for it runs out.
  static_cast<void>(decoder.Expire());
  KV_FUZZ_CHECK(decoder.NextWait() == TerminalKeyDecoder::Wait::kForever, "pending after expiry");
  return 0;
}
