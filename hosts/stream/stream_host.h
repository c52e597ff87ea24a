// The plain console: lines go to standard output as UTF-8 text, keys come from standard
// input. Used for pipes, scripts, transcripts and screen readers, and whenever the
// full-screen terminal cannot start.
//
// - Each printed line is written in UTF-8 followed by "\n"; output is flushed before
//   any input is read. Titles are not written. A typed line is written once, when
//   Enter ends it.
// - A key is read only when one is awaited, one byte at a time, so scripted input is
//   never read ahead or dropped; the bytes are decoded as stream_input.h says. While
//   bytes are known to be waiting, they are read without waiting for them first.
// - End of input closes the window. When standard input is a terminal it is switched
//   to raw keys without echo, Ctrl+D is end of input, and it is put back at the end.
//   There, the keys without a character (arrows, F-keys, Alt+key) are no keys, a lone
//   Escape counts after a short delay, the typed line is echoed as it is typed (on the
//   output when it is that terminal; otherwise on the terminal itself, and erased at
//   Enter, since the output then carries the line), and once the game is over standard
//   error says how to leave: the keys that close a finished window (close_keys.h), but
//   none typed before it was over. Stopped (SIGTSTP) it puts the terminal back first;
//   continued, it is raw again.
#pragma once

#include <termios.h>

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/host.h"
#include "console/story_text.h"
#include "hosts/stream/stream_input.h"

namespace kvarbunya {

class StreamHost : public ConsoleHost {
 public:
  // `output_fd` -1: there is no output, and the first line to show closes the window.
  StreamHost(int input_fd, int output_fd, int error_fd);
  ~StreamHost() override;

  void LineWritten(const StoryLine& line) override;
  bool ShowsFrames() const override { return false; }  // it writes lines as they come
  std::optional<HostEvent> PollEvent() override;
  HostEvent WaitEvent(WaitKind kind) override;
  void ReportError(const RunTimeError& error) override;

 private:
  void Flush();
  std::optional<HostEvent> PendingSignal();
  // The next byte of input once there is one; nullopt when a sequence's delay ran out
  // (the decoder has been told) or a signal woke the wait.
  std::optional<HostEvent> ReadEvent();
  void Echo(const HostEvent& key);
  // The echo of a typed line ends: erased where the output is not the terminal, and
  // moved past with a new line where it is and `move_on`.
  void EndEcho(bool move_on);
  void EchoOut(std::string_view bytes);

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
  int escape_delay_ms_;
  // posix::SignalArrivals() when the flags were last found all taken.
  std::sig_atomic_t signals_taken_ = 0;
  // How many bytes of input are known to be there: read without a wait first.
  std::size_t known_waiting_ = 0;
  // Where typed keys are echoed (-1: nowhere), and the typed line as echoed so far.
  int echo_fd_ = -1;
  bool echo_fd_owned_ = false;
  bool echo_on_output_ = false;
  bool echoing_ = false;
  std::string echoed_;
  std::string converted_;  // a typed line's UTF-8, made as it is written
  // What has been printed and not written yet; the buffer keeps its room between writes.
  void Pend(std::string_view bytes);
  void MakeRoom(std::size_t more);
  std::unique_ptr<char[]> pending_;
  std::size_t pending_size_ = 0;
  std::size_t pending_room_ = 0;
};

// The stream console on standard input, output and error. It always starts.
std::unique_ptr<ConsoleHost> OpenStreamHost();

}  // namespace kvarbunya
