#include "hosts/stream/stream_input.h"

namespace kvarbunya {

namespace {

constexpr unsigned char kBreakByte = CtrlKey('C');
constexpr unsigned char kEndOfTransmission = CtrlKey('D');
constexpr unsigned char kSuspendByte = CtrlKey('Z');
constexpr unsigned char kDelete = 127;

// The byte classes of ECMA-48's control sequences.
constexpr bool IsParameter(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }
constexpr bool IsIntermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F; }
constexpr bool IsFinal(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

std::optional<HostEvent> StreamInputDecoder::Feed(unsigned char byte) {
  if (sequence_ == Sequence::kNone && utf8_.Idle() && byte >= 0x20 && byte < kDelete) {
    // What nearly every key is: a printable ASCII character, itself wherever it comes from.
    skip_line_feed_ = false;
    return HostEvent::Key(byte);
  }
  if (sequence_ != Sequence::kNone) return FeedSequence(byte);
  if (byte == kKeyEscape && source_ == InputSource::kTerminal) {
    sequence_ = Sequence::kEscape;
    return std::nullopt;
  }
  return FeedCharacter(byte);
}

std::optional<HostEvent> StreamInputDecoder::SequenceTimedOut() {
  const bool lone_escape = sequence_ == Sequence::kEscape;
  sequence_ = Sequence::kNone;
  if (lone_escape) return HostEvent::Key(kKeyEscape);
  return std::nullopt;
}

std::optional<HostEvent> StreamInputDecoder::FeedSequence(unsigned char byte) {
  switch (sequence_) {
    case Sequence::kNone: break;
    case Sequence::kEscape:
      if (byte == '[') {
        sequence_ = Sequence::kControl;
        return std::nullopt;
      }
      if (byte == 'O') {
        sequence_ = Sequence::kShift3;
        return std::nullopt;
      }
      if (byte == kKeyEscape) return HostEvent::Key(kKeyEscape);  // the first was a lone one
      sequence_ = Sequence::kNone;
      // The break key and the end of input keep their meaning whatever came before.
      if (byte == kBreakByte || byte == kEndOfTransmission) return FeedCharacter(byte);
      if (byte >= 0x80) {
        // Alt with a letter beyond ASCII: the whole UTF-8 character is swallowed.
        char32_t cp = 0;
        if (utf8_.Feed(byte, cp) == Utf8Decoder::Status::kNeedMore) sequence_ = Sequence::kAltCharacter;
      }
      return std::nullopt;  // Alt+key: no key
    case Sequence::kControl:
    case Sequence::kShift3:
    case Sequence::kLinuxFunction:
      if (sequence_ == Sequence::kControl && byte == '[') {
        sequence_ = Sequence::kLinuxFunction;
        return std::nullopt;
      }
      if (IsParameter(byte) || (sequence_ == Sequence::kControl && IsIntermediate(byte))) {
        if (sequence_ == Sequence::kLinuxFunction) break;
        return std::nullopt;
      }
      if (IsFinal(byte)) {
        sequence_ = Sequence::kNone;
        return std::nullopt;  // the whole sequence was one key without a character
      }
      break;
    case Sequence::kAltCharacter: {
      char32_t cp = 0;
      if (utf8_.Feed(byte, cp) != Utf8Decoder::Status::kNeedMore) sequence_ = Sequence::kNone;
      return std::nullopt;
    }
  }
  // A byte no sequence has: what came before was cut short, and this byte is itself.
  sequence_ = Sequence::kNone;
  return Feed(byte);
}

std::optional<HostEvent> StreamInputDecoder::FeedCharacter(unsigned char byte) {
  char32_t cp = 0;
  switch (utf8_.Feed(byte, cp)) {
    case Utf8Decoder::Status::kNeedMore:
    case Utf8Decoder::Status::kInvalid: return std::nullopt;
    case Utf8Decoder::Status::kChar: break;
  }
  const bool after_carriage_return = skip_line_feed_;
  skip_line_feed_ = false;
  if (cp == '\n' && after_carriage_return) return std::nullopt;
  if (cp == '\r' || cp == '\n') {
    skip_line_feed_ = cp == '\r';
    return HostEvent::Key(kKeyEnter);
  }
  if (cp == 0) return std::nullopt;  // NUL is no key, as in the terminal console
  if (cp == kBreakByte) return HostEvent::Break();
  if (cp == kEndOfTransmission && source_ == InputSource::kTerminal) return HostEvent::Close();
  if (cp == kSuspendByte && source_ == InputSource::kTerminal) {
    suspend_ = true;
    return std::nullopt;
  }
  if (cp == kDelete) return HostEvent::Key(kKeyBackspace);
  if (const auto key = UnicodeToCp1251(cp)) return HostEvent::Key(*key);
  return std::nullopt;  // a character CP1251 lacks
}

}  // namespace kvarbunya
