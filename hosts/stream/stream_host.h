// The plain console: lines go to standard output as UTF-8 text, keys come from standard
// input. Used for pipes, scripts, transcripts and screen readers, and whenever the
// full-screen terminal cannot start.
//
// - Each printed line is written in UTF-8 followed by "\n"; output is flushed before
//   any input is read. Titles are not written. A typed line is written once, when
//   Enter ends it.
// - A key is read only when one is awaited, one byte at a time, so scripted input is
//   never read ahead or dropped. Input is UTF-8; "\r" and "\n" are Enter, and a "\n"
//   right after a "\r" is skipped; 127 is Backspace; byte 3 is the break key; NUL is
//   ignored.
// - End of input closes the window. When standard input is a terminal it is switched
//   to raw keys without echo, Ctrl+D is end of input, and it is put back at the end;
//   once the game is over, standard error says how to close the window. Stopped
//   (SIGTSTP) it puts the terminal back first; continued, it is raw again.
#pragma once

#include <termios.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/host.h"
#include "console/cp1251.h"

namespace kvarbunya {

// Turns input bytes into key events. Pure: no I/O.
class StreamInputDecoder {
 public:
  explicit StreamInputDecoder(bool from_terminal = false) : from_terminal_(from_terminal) {}

  // The event a byte completes, if any: a key, the break key, or (Ctrl+D from a
  // terminal) the close of the window.
  std::optional<HostEvent> Feed(unsigned char byte);

 private:
  Utf8Decoder utf8_;
  bool from_terminal_;
  bool skip_line_feed_ = false;
};

class StreamHost : public ConsoleHost {
 public:
  // `output_fd` -1: there is no output, and the first line to show closes the window.
  StreamHost(int input_fd, int output_fd, int error_fd);
  ~StreamHost() override;

  void LineWritten(std::string_view text) override;
  void Show() override {}
  std::optional<HostEvent> PollEvent() override;
  HostEvent WaitEvent(WaitKind kind) override;
  void ReportError(std::string_view message) override;

 private:
  void Flush();
  std::optional<HostEvent> PendingSignal();

  int input_fd_;
  int output_fd_;
  int error_fd_;
  bool input_is_terminal_;
  bool settings_saved_ = false;
  struct termios saved_settings_ = {};
  struct termios raw_settings_ = {};
  bool input_ended_ = false;
  bool told_how_to_close_ = false;
  StreamInputDecoder decoder_;
  std::string pending_output_;
};

// The stream console on standard input, output and error. It always starts.
std::unique_ptr<ConsoleHost> OpenStreamHost();

}  // namespace kvarbunya
