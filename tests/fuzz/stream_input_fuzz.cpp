// The stream console's input: any bytes from a pipe or a terminal. What it writes it
// reads back: the UTF-8 of any CP1251 text comes back as that text's keys, and the text
// itself comes back from UTF-8 unchanged. And characters among broken UTF-8 (overlong
// forms, surrogates, code points past U+10FFFF, stray bytes, a lead byte cut short): each
// character is its key, and nothing broken is any key or swallows the next one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/cp1251.h"
#include "hosts/stream/stream_host.h"
#include "tests/fuzz/fuzz_host.h"

namespace {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char Continuation(std::uint8_t b) { return static_cast<char>(0x80 | (b & 0x3F)); }

// Builds, from the fuzzer's bytes, input of whole characters and broken pieces, and the
// keys it must come to: the characters' own, in order.
void CheckBrokenUtf8(std::string_view bytes, kvarbunya::InputSource source) {
  std::string input;
  std::string keys;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto kind = static_cast<std::uint8_t>(bytes[i]);
    const auto b = static_cast<std::uint8_t>(bytes[i + 1]);
    const char printable = static_cast<char>(0x20 + b % 95);
    switch (kind % 10) {
      case 0:  // a printable ASCII character
        input += printable;
        keys += printable;
        break;
      case 1:  // a Cyrillic letter, А to я: CP1251 0xC0 to 0xFF
        AppendUtf8(input, U'\u0410' + b % 64);
        keys += static_cast<char>(0xC0 + b % 64);
        break;
      case 2:  // Ё or ё
        AppendUtf8(input, b % 2 ? U'\u0401' : U'\u0451');
        keys += static_cast<char>(b % 2 ? 0xA8 : 0xB8);
        break;
      case 3:  // an overlong two-byte form
        input += static_cast<char>(0xC0 | (b & 1));
        input += Continuation(b);
        break;
      case 4:  // an overlong three-byte form
        input += '\xE0';
        input += static_cast<char>(0x80 | (b & 0x1F));
        input += Continuation(b >> 1);
        break;
      case 5:  // an overlong four-byte form
        input += '\xF0';
        input += static_cast<char>(0x80 | (b & 0x0F));
        input += Continuation(b);
        input += Continuation(b >> 2);
        break;
      case 6:  // a surrogate
        input += '\xED';
        input += static_cast<char>(0xA0 | (b & 0x1F));
        input += Continuation(b >> 1);
        break;
      case 7:  // past U+10FFFF, or a byte that never starts a character
        if (b % 2) {
          input += '\xF4';
          input += static_cast<char>(0x90 | (b & 0x2F));
          input += Continuation(b);
          input += Continuation(b >> 1);
        } else {
          input += static_cast<char>(0xF5 + b % 11);
        }
        break;
      case 8:  // a continuation byte with no lead
        input += Continuation(b);
        break;
      default: {  // a lead byte cut short, then a character that must still count
        const int lead = b % 3;
        input += static_cast<char>(lead == 0 ? 0xC2 + b % 30 : lead == 1 ? 0xE1 : 0xF1);
        for (int cut = 0; cut < lead && (b & (1 << (cut + 4))); ++cut) input += Continuation(b);
        input += printable;
        keys += printable;
        break;
      }
    }
  }
  kvarbunya::StreamInputDecoder decoder(source);
  std::string got;
  for (const char c : input) {
    const auto event = decoder.Feed(static_cast<unsigned char>(c));
    if (!event) continue;
    KV_FUZZ_CHECK(event->type == kvarbunya::HostEvent::Type::kKey, input);
    got += static_cast<char>(event->key);
  }
  KV_FUZZ_CHECK(got == keys, input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvarbunya;
  if (size == 0) return 0;
  const bool from_terminal = (data[0] & 1) != 0;
  const InputSource source = from_terminal ? InputSource::kTerminal : InputSource::kPipe;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  // Any bytes: keys are never NUL, and Ctrl+D closes and Ctrl+Z stops only from a
  // terminal, where Ctrl+Z is no key.
  StreamInputDecoder decoder(source);
  for (const char byte : bytes) {
    const auto event = decoder.Feed(static_cast<unsigned char>(byte));
    if (decoder.TakeSuspend())
      KV_FUZZ_CHECK(from_terminal && !event, "Ctrl+Z stopping from a pipe, or a key");
    if (!event) continue;
    if (event->type == HostEvent::Type::kKey) KV_FUZZ_CHECK(event->key != 0, "NUL as a key");
    if (event->type == HostEvent::Type::kClose) KV_FUZZ_CHECK(from_terminal, "Ctrl+D from a pipe");
    KV_FUZZ_CHECK(event->type == HostEvent::Type::kKey || event->type == HostEvent::Type::kBreak ||
                      event->type == HostEvent::Type::kClose,
                  "an event the stream has no way to send");
  }
  // However the bytes end, the wait for the rest of a sequence ends it.
  decoder.SequenceTimedOut();
  KV_FUZZ_CHECK(!decoder.InSequence(), "a sequence that outlives its delay");

  // The same bytes as CP1251 text (without the one byte CP1251 leaves unassigned, and,
  // from a terminal, without Escape, which begins the sequences of keys without a
  // character there).
  std::string text;
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    if (c != 0x98 && !(from_terminal && c == kKeyEscape)) text += byte;
  }
  fuzz::CheckCp1251RoundTrip(text);
  std::string expected;  // the keys the text is, as the stream console reads them
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' && i > 0 && text[i - 1] == '\r') continue;
    if (c == 0 || c == 3 || ((c == 4 || c == 26) && from_terminal)) continue;
    expected += static_cast<char>(c == '\n' || c == '\r' ? kKeyEnter : c == 127 ? kKeyBackspace : c);
  }
  std::string keys;
  StreamInputDecoder reader(source);
  for (const char byte : Cp1251ToUtf8(text)) {
    const auto event = reader.Feed(static_cast<unsigned char>(byte));
    if (event && event->type == HostEvent::Type::kKey) keys += static_cast<char>(event->key);
  }
  KV_FUZZ_CHECK(keys == expected, text);

  CheckBrokenUtf8(bytes, source);
  return 0;
}
