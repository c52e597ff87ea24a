// The stream console's input decoding: bytes in, key events out. Pure: no I/O.
//
// - Input is UTF-8; "\r" and "\n" are Enter, and a "\n" right after a "\r" is skipped;
//   127 is Backspace; byte 3 is the break key; NUL is ignored. A character CP1251 lacks,
//   and a byte that is not UTF-8, are no key.
// - From a pipe every other byte is a key, Escape (27) too, at once.
// - From a terminal, Ctrl+D is end of input; Ctrl+Z is no key but the player stopping
//   the game, as in any Unix terminal (TakeSuspend); and Escape may begin a sequence the terminal
//   sends for a key with no character: arrows, Page Up/Down, Home/End, F-keys (CSI and
//   SS3 forms, and the Linux console's ESC [ [ A), or Escape before a key for Alt+key.
//   Such a sequence is no key at all. A lone Escape is the Escape key once nothing has
//   followed it for a short while: the host waits for that and calls SequenceTimedOut().
#pragma once

#include <optional>
#include <utility>

#include "console/cp1251.h"
#include "console/host.h"

namespace kvarbunya {

enum class InputSource { kPipe, kTerminal };

class StreamInputDecoder {
 public:
  explicit StreamInputDecoder(InputSource source = InputSource::kPipe) : source_(source) {}

  // The event a byte completes, if any: a key, the break key, or (Ctrl+D from a
  // terminal) the close of the window.
  std::optional<HostEvent> Feed(unsigned char byte);

  // True while the bytes so far may be the start of a terminal's key sequence: the host
  // waits a short while for more, and calls SequenceTimedOut() if nothing comes.
  bool InSequence() const { return sequence_ != Sequence::kNone; }
  // Nothing followed in time: a lone Escape is the Escape key; the start of a sequence
  // is nothing.
  std::optional<HostEvent> SequenceTimedOut();
  // Whether a Ctrl+Z from a terminal has come since the last call; clears it. Feed gave
  // nothing for it.
  bool TakeSuspend() { return std::exchange(suspend_, false); }

 private:
  enum class Sequence {
    kNone,
    kEscape,         // ESC
    kControl,        // ESC [, then parameter and intermediate bytes
    kLinuxFunction,  // ESC [ [: one letter follows
    kShift3,         // ESC O, then at most parameter bytes, then the final byte
    kAltCharacter,   // ESC, then the rest of a UTF-8 character
  };
  std::optional<HostEvent> FeedCharacter(unsigned char byte);
  std::optional<HostEvent> FeedSequence(unsigned char byte);

  Utf8Decoder utf8_;
  InputSource source_;
  Sequence sequence_ = Sequence::kNone;
  bool skip_line_feed_ = false;
  bool suspend_ = false;
};

}  // namespace kvarbunya
