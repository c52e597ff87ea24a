// The terminal console's key decoder: any run of get_wch results, characters and key
// codes, with the waits for the rest of a sequence running out anywhere; any bytes as a
// whole escape sequence; and whole sequences a terminal sends, from the table below, put
// anywhere between such input, each of which must mean what the table says.
#include <curses.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/keys.h"
#include "tests/fuzz/fuzz_host.h"

namespace {

using kvarbunya::HostEvent;
using kvarbunya::ScrollCommand;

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

// Whole sequences that terminals send, and what each means to the game: nothing for the
// keys it does not use. Only the keypad in application mode means a printable key.
struct Known {
  std::string_view bytes;
  std::optional<HostEvent> meaning;
};
const Known kKnown[] = {
    {"\x1b[A", HostEvent::Scroll(ScrollCommand::kLineUp)},
    {"\x1b[B", HostEvent::Scroll(ScrollCommand::kLineDown)},
    {"\x1b[C", HostEvent::Scroll(ScrollCommand::kColumnRight)},
    {"\x1b[D", HostEvent::Scroll(ScrollCommand::kColumnLeft)},
    {"\x1b[H", HostEvent::Scroll(ScrollCommand::kTop)},
    {"\x1b[F", HostEvent::Scroll(ScrollCommand::kBottom)},
    {"\x1bOA", HostEvent::Scroll(ScrollCommand::kLineUp)},
    {"\x1bOD", HostEvent::Scroll(ScrollCommand::kColumnLeft)},
    {"\x1bOH", HostEvent::Scroll(ScrollCommand::kTop)},
    {"\x1b[1;5H", HostEvent::Scroll(ScrollCommand::kTop)},     // Ctrl+Home
    {"\x1b[1;5F", HostEvent::Scroll(ScrollCommand::kBottom)},  // Ctrl+End
    {"\x1b[1;5A", HostEvent::Scroll(ScrollCommand::kLineUp)},
    {"\x1b[1;2B", HostEvent::Scroll(ScrollCommand::kLineDown)},  // Shift+Down
    {"\x1b[5~", HostEvent::Scroll(ScrollCommand::kPageUp)},
    {"\x1b[6~", HostEvent::Scroll(ScrollCommand::kPageDown)},
    {"\x1b[5;5~", HostEvent::Scroll(ScrollCommand::kPageUp)},
    {"\x1b[1~", HostEvent::Scroll(ScrollCommand::kTop)},       // vt220 Home
    {"\x1b[4~", HostEvent::Scroll(ScrollCommand::kBottom)},    // vt220 End
    {"\x1b[7~", HostEvent::Scroll(ScrollCommand::kTop)},       // rxvt Home
    {"\x1b[8~", HostEvent::Scroll(ScrollCommand::kBottom)},    // rxvt End
    {"\x1b[5^", HostEvent::Scroll(ScrollCommand::kPageUp)},    // rxvt Ctrl+Page Up
    {"\x1b[6$", HostEvent::Scroll(ScrollCommand::kPageDown)},  // rxvt Shift+Page Down
    {"\x1bOa", HostEvent::Scroll(ScrollCommand::kLineUp)},     // rxvt Ctrl+Up
    {"\x1b[b", HostEvent::Scroll(ScrollCommand::kLineDown)},   // rxvt Shift+Down
    {"\x1b[21~", HostEvent::Close()},                          // F10
    {"\x1b[1;3S", HostEvent::Close()},                         // Alt+F4, xterm
    {"\x1b[14;3~", HostEvent::Close()},                        // Alt+F4, vt220 keys
    {"\x1b\x1b[14~", HostEvent::Close()},                      // Alt+F4, rxvt
    {"\x1bOq", HostEvent::Key('1')},                           // the keypad's 1
    {"\x1bOy", HostEvent::Key('9')},
    {"\x1bOM", HostEvent::Key(kvarbunya::kKeyEnter)},
    {"\x1bOS", std::nullopt},         // F4
    {"\x1b[1;5S", std::nullopt},      // Ctrl+F4
    {"\x1b[14~", std::nullopt},       // F4, vt220 keys
    {"\x1b[21;2~", std::nullopt},     // Shift+F10
    {"\x1b[21^", std::nullopt},       // rxvt Ctrl+F10
    {"\x1b[15;3~", std::nullopt},     // Alt+F5
    {"\x1b[1;3A", std::nullopt},      // Alt+Up
    {"\x1b[1;9H", std::nullopt},      // Meta+Home
    {"\x1b[2~", std::nullopt},        // Insert
    {"\x1b[3~", std::nullopt},        // Delete
    {"\x1b[<0;10;5M", std::nullopt},  // an SGR mouse report
    {"\x1b[<64;1;1m", std::nullopt},
    {"\x1b[Ma41", std::nullopt},     // an X10 mouse report
    {"\x1b[M\x1b[A", std::nullopt},  // one whose bytes look like a key
    {"\x1b[I", std::nullopt},        // focus in
    {"\x1b[O", std::nullopt},        // focus out
    {"\x1b[[A", std::nullopt},       // the Linux console's F1
    {"\x1b[200~", std::nullopt},     // the start of a bracketed paste
    {"\x1bx", std::nullopt},         // Alt+x
};
constexpr std::size_t kKnownCount = sizeof kKnown / sizeof kKnown[0];

std::string Describe(const Known& known) {
  std::string text;
  for (const char c : known.bytes) text += c == '\x1b' ? std::string("ESC") : std::string(1, c);
  return text;
}

// The events the decoder gives for one whole known sequence, fed as characters.
std::vector<HostEvent> EventsOf(kvarbunya::TerminalKeyDecoder& decoder, std::string_view bytes) {
  std::vector<HostEvent> events;
  for (const char c : bytes) {
    const auto decoded = decoder.Feed(kvarbunya::TerminalInput::Character(static_cast<unsigned char>(c)));
    KV_FUZZ_CHECK(decoded.kind != kvarbunya::DecodedInput::Kind::kMouse, "a mouse report from characters");
    if (decoded.kind == kvarbunya::DecodedInput::Kind::kEvent) events.push_back(decoded.event);
  }
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvarbunya;
  static_cast<void>(MeaningOfSequence(std::string_view(reinterpret_cast<const char*>(data), size)));

  // The table itself: each whole sequence means what it says, alone or to the decoder.
  static const bool table_checked = [] {
    for (const Known& known : kKnown) {
      KV_FUZZ_CHECK(MeaningOfSequence(known.bytes) == known.meaning, Describe(known));
    }
    return true;
  }();
  static_cast<void>(table_checked);

  TerminalKeyDecoder decoder(SequenceOf);
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const std::uint8_t kind = data[i];
    const std::uint8_t value = data[i + 1];
    DecodedInput decoded;
    switch (kind % 6) {
      case 0:
      case 1: decoded = decoder.Feed(TerminalInput::Character(value)); break;
      case 2: decoded = decoder.Feed(TerminalInput::Character(0x400 + value + 0x100 * (kind >> 4))); break;
      case 3: decoded = decoder.Feed(TerminalInput::KeyCode(KEY_MIN + value + 0x100 * (kind >> 6))); break;
      case 4: {
        // A whole known sequence once the wait for what came before has run out: it
        // means what the table says, and nothing else comes of it.
        if (decoder.NextWait() != TerminalKeyDecoder::Wait::kForever) static_cast<void>(decoder.Expire());
        const Known& known = kKnown[value % kKnownCount];
        const std::vector<HostEvent> events = EventsOf(decoder, known.bytes);
        const std::vector<HostEvent> expected =
            known.meaning ? std::vector<HostEvent>{*known.meaning} : std::vector<HostEvent>{};
        KV_FUZZ_CHECK(events == expected, Describe(known));
        KV_FUZZ_CHECK(decoder.NextWait() == TerminalKeyDecoder::Wait::kForever, Describe(known));
        break;
      }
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
