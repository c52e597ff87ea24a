// Terminal keys, as ncursesw's keypad decoding hands them over (get_wch), turned into
// window events. Pure: no I/O, so tests feed it one get_wch result at a time.
//
// ncurses decodes every key its terminal description names. What reaches us besides
// is an Escape followed by the rest of a sequence ncurses did not know: Alt with a
// letter, a function key with modifiers, a mouse report the mouse is not set up for.
// Such a sequence is swallowed whole and never delivered as Escape; the few in it we
// do use (Ctrl+Home and the like, Alt+F4, F10, F12, the keypad in application mode) keep
// their meaning. A lone Escape is the Escape key.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/host.h"

namespace kvarbunya {

// One result of get_wch: a character (OK) or a key code (KEY_CODE_YES).
struct TerminalInput {
  enum class Kind { kCharacter, kKeyCode };
  Kind kind = Kind::kCharacter;
  int value = 0;

  static TerminalInput Character(int c) { return {Kind::kCharacter, c}; }
  static TerminalInput KeyCode(int code) { return {Kind::kKeyCode, code}; }
};

// What one input comes to.
struct DecodedInput {
  enum class Kind {
    kNothing,  // ignored, swallowed, or not complete yet
    kEvent,    // `event`
    kMouse,    // a mouse report ncurses decoded: ask it with getmouse
    kResize,   // ncurses saw the terminal change its size
    kSuspend,  // Ctrl+Z: the player stops the game, as a Unix terminal's suspend key does
  };
  Kind kind = Kind::kNothing;
  HostEvent event;

  static DecodedInput Nothing() { return {}; }
  static DecodedInput Event(HostEvent event) { return {Kind::kEvent, event}; }
  static DecodedInput Mouse() { return {Kind::kMouse, {}}; }
  static DecodedInput Resize() { return {Kind::kResize, {}}; }
  static DecodedInput Suspend() { return {Kind::kSuspend, {}}; }
  bool operator==(const DecodedInput& other) const;
};

class TerminalKeyDecoder {
 public:
  // The escape sequence a key code stands for, as ncurses has it bound (keybound);
  // asked about key codes that have no fixed meaning here, such as the run-time codes
  // ncurses gives to keys with modifiers ("kHOM5", Ctrl+Home). Empty when unknown.
  using SequenceOf = std::function<std::string(int code)>;

  explicit TerminalKeyDecoder(SequenceOf sequence_of = nullptr);

  DecodedInput Feed(TerminalInput input);

  // How long the host may wait for more input before it calls Expire().
  enum class Wait {
    kForever,  // nothing is pending
    kNoWait,   // an Escape: only input that is already there continues it
    kShortly,  // inside a sequence: its rest comes within a moment, or never
  };
  Wait NextWait() const;
  // No more input came: a lone Escape is the Escape key; a torn sequence is dropped.
  DecodedInput Expire();

 private:
  enum class State { kIdle, kEscape, kCsi, kSs3, kMouseReport, kLinuxFunction };

  DecodedInput FeedIdle(TerminalInput input);
  DecodedInput FeedEscape(TerminalInput input);
  DecodedInput FeedSequence(TerminalInput input);
  DecodedInput KeyCodeMeaning(int code);
  DecodedInput Finish(std::optional<HostEvent> meaning);
  // Drops a sequence that a character or key code broke off, and takes that one afresh.
  DecodedInput Abandon(TerminalInput input);

  SequenceOf sequence_of_;
  State state_ = State::kIdle;
  bool alt_ = false;        // an Escape before the sequence: Alt (rxvt, and Meta sends Escape)
  std::string parameters_;  // parameter and intermediate bytes of the sequence
  int report_bytes_ = 0;    // bytes of a mouse report still to come
};

// What a whole escape sequence means, as a terminal sends it or terminfo spells it:
// "\x1b[1;5H" (Ctrl+Home) scrolls to the top, "\x1b[1;3S" (Alt+F4) closes the window.
// nullopt when it is no key we use, or not a whole sequence.
std::optional<HostEvent> MeaningOfSequence(std::string_view bytes);

}  // namespace kvarbunya
