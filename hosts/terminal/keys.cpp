#include "hosts/terminal/keys.h"

#include <curses.h>

#include <vector>

#include "console/cp1251.h"

namespace kvarbunya {

namespace {

constexpr int kEscape = kKeyEscape;
constexpr int kBreakCharacter = CtrlKey('C');
// Ctrl+Z stops the game, as it stops any program in a Unix terminal: the one Ctrl with a
// letter that is no key.
constexpr int kSuspendCharacter = CtrlKey('Z');
constexpr int kDelete = 127;
// Parameter bytes kept of one sequence; a longer one means nothing.
constexpr std::size_t kParameterLimit = 32;

// xterm's modifier parameter is 1 + a bit set: Shift 1, Alt 2, Ctrl 4, Meta 8.
bool ModifierHasAlt(int modifier) { return modifier > 1 && ((modifier - 1) & (2 | 8)) != 0; }

// The numbers of a parameter string: "1;5" is {1, 5}; an empty field is -1. Sub-parameters
// after ':' are left out.
std::vector<int> Numbers(std::string_view parameters) {
  std::vector<int> numbers(1, -1);
  bool sub_parameter = false;
  for (const char c : parameters) {
    if (c == ';') {
      numbers.push_back(-1);
      sub_parameter = false;
    } else if (c == ':') {
      sub_parameter = true;
    } else if (c >= '0' && c <= '9' && !sub_parameter) {
      int& n = numbers.back();
      n = (n < 0 ? 0 : n) * 10 + (c - '0');
      if (n > 9999) n = 9999;
    }
  }
  return numbers;
}

std::optional<HostEvent> Scroll(ScrollCommand command) { return HostEvent::Scroll(command); }

// The cursor keys and Home/End by their final byte, as xterm (CSI and SS3) and rxvt
// (lower case, with Shift after CSI and Ctrl after SS3) send them.
std::optional<ScrollCommand> CursorKey(char final) {
  switch (final) {
    case 'A':
    case 'a': return ScrollCommand::kLineUp;
    case 'B':
    case 'b': return ScrollCommand::kLineDown;
    case 'C':
    case 'c': return ScrollCommand::kColumnRight;
    case 'D':
    case 'd': return ScrollCommand::kColumnLeft;
    case 'H': return ScrollCommand::kTop;
    case 'F': return ScrollCommand::kBottom;
    default: return std::nullopt;
  }
}

// The keys of the vt220 style "CSI number ~": Home, End, Page Up, Page Down.
std::optional<ScrollCommand> EditingKey(int number) {
  switch (number) {
    case 1:
    case 7: return ScrollCommand::kTop;
    case 4:
    case 8: return ScrollCommand::kBottom;
    case 5: return ScrollCommand::kPageUp;
    case 6: return ScrollCommand::kPageDown;
    default: return std::nullopt;
  }
}

constexpr int kF4Number = 14;   // "CSI 14 ~"
constexpr int kF10Number = 21;  // "CSI 21 ~"
constexpr int kF12Number = 24;  // "CSI 24 ~"

std::optional<HostEvent> CsiMeaning(std::string_view parameters, char final, bool alt) {
  if (!parameters.empty() && std::string_view("<=>?").find(parameters.front()) != std::string_view::npos) {
    return std::nullopt;  // private sequences: SGR mouse reports and the like
  }
  for (const char c : parameters) {
    if (c < 0x30) return std::nullopt;  // intermediate bytes: nothing a key sends
  }
  const std::vector<int> numbers = Numbers(parameters);
  const int first = numbers[0];
  const int modifier = numbers.size() > 1 && numbers[1] > 0 ? numbers[1] : 1;
  const bool with_alt = alt || ModifierHasAlt(modifier);
  if (const auto command = CursorKey(final)) {
    if (first > 1 || with_alt) return std::nullopt;
    return Scroll(*command);
  }
  if (final >= 'P' && final <= 'S') {  // F1 to F4, xterm style: "CSI 1 ; modifier P"
    if (first > 1) return std::nullopt;
    if (final == 'S' && with_alt) return HostEvent::Close();
    return std::nullopt;
  }
  // "CSI number ~", and rxvt's "^" (Ctrl), "$" (Shift), "@" (Ctrl+Shift) in its place.
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    if (const auto command = EditingKey(first)) {
      if (with_alt) return std::nullopt;
      return Scroll(*command);
    }
    if (first == kF4Number && with_alt) return HostEvent::Close();
    if ((first == kF10Number || first == kF12Number) && final == '~' && modifier == 1 && !alt) {
      return HostEvent::Close();
    }
  }
  return std::nullopt;
}

// The keypad in application mode sends SS3 and a letter for each key.
std::optional<unsigned char> KeypadCharacter(char final) {
  if (final >= 'p' && final <= 'y') return static_cast<unsigned char>('0' + (final - 'p'));
  switch (final) {
    case 'M': return kKeyEnter;
    case 'X': return '=';
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    default: return std::nullopt;
  }
}

std::optional<HostEvent> Ss3Meaning(std::string_view parameters, char final, bool alt) {
  const std::vector<int> numbers = Numbers(parameters);
  const int modifier = numbers.back() > 0 ? numbers.back() : 1;  // "SS3 5 A" or "SS3 1 ; 5 A"
  const bool with_alt = alt || ModifierHasAlt(modifier);
  if (const auto command = CursorKey(final)) {
    if (with_alt) return std::nullopt;
    return Scroll(*command);
  }
  if (final >= 'P' && final <= 'S') {
    if (final == 'S' && with_alt) return HostEvent::Close();
    return std::nullopt;
  }
  if (const auto c = KeypadCharacter(final)) {
    if (with_alt || !parameters.empty()) return std::nullopt;
    return HostEvent::Key(*c);
  }
  return std::nullopt;
}

}  // namespace

bool DecodedInput::operator==(const DecodedInput& other) const {
  return kind == other.kind && (kind != Kind::kEvent || event == other.event);
}

TerminalKeyDecoder::TerminalKeyDecoder(SequenceOf sequence_of) : sequence_of_(std::move(sequence_of)) {}

DecodedInput TerminalKeyDecoder::Feed(TerminalInput input) {
  switch (state_) {
    case State::kIdle: return FeedIdle(input);
    case State::kEscape: return FeedEscape(input);
    case State::kCsi:
    case State::kSs3:
    case State::kMouseReport:
    case State::kLinuxFunction: return FeedSequence(input);
  }
  return DecodedInput::Nothing();
}

DecodedInput TerminalKeyDecoder::FeedIdle(TerminalInput input) {
  if (input.kind == TerminalInput::Kind::kKeyCode) return KeyCodeMeaning(input.value);
  const int c = input.value;
  if (c == kEscape) {
    state_ = State::kEscape;
    alt_ = false;
    return DecodedInput::Nothing();
  }
  if (c == kBreakCharacter) return DecodedInput::Event(HostEvent::Break());
  if (c == kSuspendCharacter) return DecodedInput::Suspend();
  if (c == kDelete || c == kKeyBackspace) return DecodedInput::Event(HostEvent::Key(kKeyBackspace));
  if (c >= 1 && c <= 26) return DecodedInput::Event(HostEvent::Key(static_cast<unsigned char>(c)));
  if (c < 32) return DecodedInput::Nothing();  // 0 and 28 to 31
  if (c < 0x80) return DecodedInput::Event(HostEvent::Key(static_cast<unsigned char>(c)));
  // Above ASCII: what CP1251 has, which leaves out the C1 controls.
  if (const auto key = UnicodeToCp1251(static_cast<char32_t>(c))) {
    return DecodedInput::Event(HostEvent::Key(*key));
  }
  return DecodedInput::Nothing();
}

DecodedInput TerminalKeyDecoder::FeedEscape(TerminalInput input) {
  if (input.kind == TerminalInput::Kind::kKeyCode) {
    // Escape and then a key ncurses knows: that key with Alt (Meta sends Escape).
    state_ = State::kIdle;
    alt_ = false;
    if (input.value == KEY_MOUSE) return DecodedInput::Mouse();
    if (input.value == KEY_RESIZE) return DecodedInput::Resize();
    if (input.value == KEY_F(4)) return DecodedInput::Event(HostEvent::Close());
    return DecodedInput::Nothing();
  }
  switch (input.value) {
    case kEscape:  // rxvt sends Alt with a key as Escape before the key's own sequence
      alt_ = true;
      return DecodedInput::Nothing();
    case '[':
      state_ = State::kCsi;
      parameters_.clear();
      return DecodedInput::Nothing();
    case 'O':
      state_ = State::kSs3;
      parameters_.clear();
      return DecodedInput::Nothing();
    default:  // Alt with a character
      state_ = State::kIdle;
      alt_ = false;
      return DecodedInput::Nothing();
  }
}

DecodedInput TerminalKeyDecoder::FeedSequence(TerminalInput input) {
  if (input.kind == TerminalInput::Kind::kKeyCode) return Abandon(input);
  const int c = input.value;
  switch (state_) {
    case State::kMouseReport:  // three bytes of any value: button, column, row
      if (--report_bytes_ == 0) Finish(std::nullopt);
      return DecodedInput::Nothing();
    case State::kLinuxFunction:  // the Linux console's F1 to F5: "CSI [ A" to "CSI [ E"
      return Finish(std::nullopt);
    default: break;
  }
  // rxvt ends "CSI number" with "$" for Shift, where other sequences have an
  // intermediate byte; no key sends one, so here it ends the sequence.
  const bool rxvt_shift = state_ == State::kCsi && c == '$';
  if (c >= 0x20 && c <= 0x3F && !rxvt_shift) {  // parameter and intermediate bytes
    if (parameters_.size() <= kParameterLimit) parameters_ += static_cast<char>(c);
    return DecodedInput::Nothing();
  }
  if ((c < 0x40 || c > 0x7E) && !rxvt_shift) return Abandon(input);
  const char final = static_cast<char>(c);
  if (parameters_.size() > kParameterLimit) return Finish(std::nullopt);
  if (state_ == State::kSs3) return Finish(Ss3Meaning(parameters_, final, alt_));
  if (parameters_.empty() && final == 'M') {  // an X10 mouse report
    state_ = State::kMouseReport;
    report_bytes_ = 3;
    return DecodedInput::Nothing();
  }
  if (parameters_.empty() && final == '[') {
    state_ = State::kLinuxFunction;
    return DecodedInput::Nothing();
  }
  return Finish(CsiMeaning(parameters_, final, alt_));
}

DecodedInput TerminalKeyDecoder::KeyCodeMeaning(int code) {
  switch (code) {
    case KEY_MOUSE: return DecodedInput::Mouse();
    case KEY_RESIZE: return DecodedInput::Resize();
    case KEY_ENTER: return DecodedInput::Event(HostEvent::Key(kKeyEnter));
    case KEY_BACKSPACE: return DecodedInput::Event(HostEvent::Key(kKeyBackspace));
    case KEY_F(10):
    case KEY_F(12): return DecodedInput::Event(HostEvent::Close());
    // The keypad's corners, where terminfo names them, are Home, Page Up, End, Page Down.
    case KEY_UP:
    case KEY_SR: return DecodedInput::Event(HostEvent::Scroll(ScrollCommand::kLineUp));
    case KEY_DOWN:
    case KEY_SF: return DecodedInput::Event(HostEvent::Scroll(ScrollCommand::kLineDown));
    case KEY_LEFT:
    case KEY_SLEFT: return DecodedInput::Event(HostEvent::Scroll(ScrollCommand::kColumnLeft));
    case KEY_RIGHT:
    case KEY_SRIGHT: return DecodedInput::Event(HostEvent::Scroll(ScrollCommand::kColumnRight));
    case KEY_PPAGE:
    case KEY_SPREVIOUS:
    case KEY_A3: return DecodedInput::Event(HostEvent::Scroll(ScrollCommand::kPageUp));
    case KEY_NPAGE:
    case KEY_SNEXT:
    case KEY_C3: return DecodedInput::Event(HostEvent::Scroll(ScrollCommand::kPageDown));
    case KEY_HOME:
    case KEY_SHOME:
    case KEY_A1: return DecodedInput::Event(HostEvent::Scroll(ScrollCommand::kTop));
    case KEY_END:
    case KEY_SEND:
    case KEY_C1: return DecodedInput::Event(HostEvent::Scroll(ScrollCommand::kBottom));
    default: break;
  }
  // Any other key means what its sequence means: Ctrl+Home ("kHOM5"), Alt+F4 ("kf52").
  if (sequence_of_) {
    if (const auto meaning = MeaningOfSequence(sequence_of_(code))) return DecodedInput::Event(*meaning);
  }
  return DecodedInput::Nothing();
}

DecodedInput TerminalKeyDecoder::Finish(std::optional<HostEvent> meaning) {
  state_ = State::kIdle;
  alt_ = false;
  return meaning ? DecodedInput::Event(*meaning) : DecodedInput::Nothing();
}

DecodedInput TerminalKeyDecoder::Abandon(TerminalInput input) {
  state_ = State::kIdle;
  alt_ = false;
  return FeedIdle(input);
}

TerminalKeyDecoder::Wait TerminalKeyDecoder::NextWait() const {
  switch (state_) {
    case State::kIdle: return Wait::kForever;
    case State::kEscape: return Wait::kNoWait;
    default: return Wait::kShortly;
  }
}

DecodedInput TerminalKeyDecoder::Expire() {
  const bool lone_escape = state_ == State::kEscape && !alt_;
  Finish(std::nullopt);
  return lone_escape ? DecodedInput::Event(HostEvent::Key(kEscape)) : DecodedInput::Nothing();
}

std::optional<HostEvent> MeaningOfSequence(std::string_view bytes) {
  TerminalKeyDecoder decoder;
  std::optional<HostEvent> meaning;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const DecodedInput decoded = decoder.Feed(TerminalInput::Character(static_cast<unsigned char>(bytes[i])));
    if (decoded.kind == DecodedInput::Kind::kEvent) {
      if (i + 1 != bytes.size()) return std::nullopt;  // a key, and then more
      meaning = decoded.event;
    }
  }
  if (decoder.NextWait() != TerminalKeyDecoder::Wait::kForever) return std::nullopt;
  return meaning;
}

}  // namespace kvarbunya
