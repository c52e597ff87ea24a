// The stream console's input: any bytes from a pipe or a terminal. And what it writes
// it reads back: the UTF-8 of any CP1251 text comes back as that text's keys, and the
// text itself comes back from UTF-8 unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/cp1251.h"
#include "hosts/stream/stream_host.h"
#include "tests/fuzz/fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvarbunya;
  if (size == 0) return 0;
  const bool from_terminal = (data[0] & 1) != 0;
  const InputSource source = from_terminal ? InputSource::kTerminal : InputSource::kPipe;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  // Any bytes: keys are never NUL, and Ctrl+D closes only from a terminal.
  StreamInputDecoder decoder(source);
  for (const char byte : bytes) {
    const auto event = decoder.Feed(static_cast<unsigned char>(byte));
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
    if (c == 0 || c == 3 || (c == 4 && from_terminal)) continue;
    expected += static_cast<char>(c == '\n' || c == '\r' ? kKeyEnter : c == 127 ? kKeyBackspace : c);
  }
  std::string keys;
  StreamInputDecoder reader(source);
  for (const char byte : Cp1251ToUtf8(text)) {
    const auto event = reader.Feed(static_cast<unsigned char>(byte));
    if (event && event->type == HostEvent::Type::kKey) keys += static_cast<char>(event->key);
  }
  KV_FUZZ_CHECK(keys == expected, text);
  return 0;
}
