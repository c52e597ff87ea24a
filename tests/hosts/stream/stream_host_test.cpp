// The stream console: its input decoding, and the host itself on real pipes.
#include "hosts/stream/stream_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "console/console_window.h"
#include "console/cp1251.h"
#include "console/runtime_error.h"
#include "hosts/posix/signals.h"
#include "hosts/stream/stream_input.h"

namespace kvarbunya {
namespace {

std::string Describe(const HostEvent& event) {
  switch (event.type) {
    case HostEvent::Type::kKey: return "key " + std::to_string(event.key);
    case HostEvent::Type::kBreak: return "break";
    case HostEvent::Type::kClose: return "close";
    default: return "other";
  }
}

// The events the bytes make; "|" in `bytes` is a pause longer than the Escape delay.
std::vector<std::string> Decode(const std::string& bytes, InputSource source) {
  StreamInputDecoder decoder(source);
  std::vector<std::string> events;
  for (const char byte : bytes) {
    const auto event =
        byte == '|' ? decoder.SequenceTimedOut() : decoder.Feed(static_cast<unsigned char>(byte));
    if (event) events.push_back(Describe(*event));
    if (decoder.TakeSuspend()) events.push_back("(suspend)");
  }
  if (decoder.InSequence()) events.push_back("(in a sequence)");
  return events;
}

constexpr InputSource kPipe = InputSource::kPipe;
constexpr InputSource kTerminal = InputSource::kTerminal;

TEST(StreamInput, BytesBecomeKeys) {
  struct Case {
    std::string bytes;
    InputSource source;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"4", kPipe, {"key 52"}},
      {"\r\n", kPipe, {"key 13"}},  // one Enter
      {"\r\r\n\n", kPipe, {"key 13", "key 13", "key 13"}},
      {"\n\r", kPipe, {"key 13", "key 13"}},
      {"\r5\n", kPipe, {"key 13", "key 53", "key 13"}},
      {"\x7f", kPipe, {"key 8"}},  // Delete is Backspace
      {"\x1b\t", kPipe, {"key 27", "key 9"}},
      {"\x03", kPipe, {"break"}},
      {"\x04", kPipe, {"key 4"}},      // from a pipe, Ctrl+D is just a byte
      {"\x04", kTerminal, {"close"}},  // from a terminal, it is end of input
      {"\x1a", kPipe, {"key 26"}},     // Ctrl+Z too is a byte from a pipe,
      {"\x1a"
       "4",
       kTerminal,
       {"(suspend)", "key 52"}},  // and stops the game from a terminal
      {"яЁ€", kPipe, {"key 255", "key 168", "key 136"}},
      {"☃x", kPipe, {"key 120"}},  // a character CP1251 lacks is ignored
      {"\xff"
       "1",
       kPipe,
       {"key 49"}},  // so is a byte that is not UTF-8
      {std::string("\0"
                   "4",
                   2),
       kPipe,
       {"key 52"}},  // NUL is no key, from a pipe
      {std::string("\0"
                   "4",
                   2),
       kTerminal,
       {"key 52"}},  // or from a terminal
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes, c.source), c.events) << c.bytes;
}

// At a keyboard, the keys without a character are no keys: they end no wait and print
// nothing. From a pipe the same bytes are keys, each one.
TEST(StreamInput, TerminalSequencesAreNoKeys) {
  struct Case {
    std::string bytes;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"\x1b[A\x1b[B\x1b[C\x1b[D4", {"key 52"}},                  // arrows, normal mode
      {"\x1bOA\x1bOB4", {"key 52"}},                              // arrows, application mode
      {"\x1b[5~\x1b[6~\x1b[H\x1b[F\x1b[1~\x1b[4~4", {"key 52"}},  // Page Up/Down, Home/End
      {"\x1bOP\x1b[15~\x1b[21~\x1b[24~4", {"key 52"}},            // F1, F5, F10, F12
      {"\x1b[1;5A\x1b[5;3~\x1bO2P4", {"key 52"}},                 // with modifiers
      {"\x1b[[A\x1b[[E4", {"key 52"}},                            // the Linux console's F1, F5
      {"\x1bx\x1b"
       "1\x1b\x7f"
       "4",
       {"key 52"}},  // Alt+x, Alt+1, Alt+Backspace
      {"\x1b\xd1\x8f"
       "4",
       {"key 52"}},                         // Alt+я: the whole letter
      {"\x1b|", {"key 27"}},                // a lone Escape, after the delay
      {"\x1b", {"(in a sequence)"}},        // and not before
      {"\x1b\x1b|", {"key 27", "key 27"}},  // two Escapes
      {"\x1b\x1b[A", {"key 27"}},           // Escape, then Up
      {"\x1b[|4", {"key 52"}},              // a sequence cut short is nothing
      {"\x1b[2\r", {"key 13"}},             // a byte no sequence has is itself
      {"\x1b\x03", {"break"}},              // the break key wins
      {"\x1b[\x04", {"close"}},             // so does the end of input
      {"\x1b[A\r\n", {"key 13"}},           // line ends as ever
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes, kTerminal), c.events) << c.bytes;
  // Every byte from a pipe is a key, Escape at once.
  EXPECT_EQ(Decode("\x1b[A", kPipe), (std::vector<std::string>{"key 27", "key 91", "key 65"}));
}

// A stream host on pipes: the test writes the host's input and reads its output.
class StreamHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    posix::InstallSignals();
    ASSERT_EQ(pipe(input_), 0);
    ASSERT_EQ(pipe(output_), 0);
    ASSERT_EQ(pipe(errors_), 0);
  }
  void TearDown() override {
    for (int* p : {input_, output_, errors_}) {
      for (int i = 0; i < 2; ++i) {
        if (p[i] >= 0) close(p[i]);
      }
    }
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(input_[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  void EndInput() {
    close(input_[1]);
    input_[1] = -1;
  }
  static std::string ReadAvailable(int fd) {
    fcntl(fd, F_SETFL, O_NONBLOCK);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(n));
    return text;
  }
  int input_[2] = {-1, -1};
  int output_[2] = {-1, -1};
  int errors_[2] = {-1, -1};
};

TEST_F(StreamHostTest, LinesAreWrittenInUtf8AndFlushedBeforeAnyInputIsRead) {
  StreamHost host(input_[0], output_[1], errors_[1]);
  ConsoleWindow window(host);
  window.WriteLine("\xC2\xE0\xF1\xFF");      // Вася in CP1251
  EXPECT_EQ(ReadAvailable(output_[0]), "");  // not yet: nothing is awaited
  Type("4");
  EXPECT_EQ(window.WaitForKey(), '4');
  EXPECT_EQ(ReadAvailable(output_[0]), "Вася\n");
}

TEST_F(StreamHostTest, OnlyWhatIsAwaitedIsReadFromTheInput) {
  StreamHost host(input_[0], output_[1], errors_[1]);
  ConsoleWindow window(host);
  Type("12");
  window.WriteLine("a");
  window.WriteLine("b");
  EXPECT_EQ(window.QueuedKeys(), 0u);  // nothing is read ahead while text prints
  EXPECT_EQ(window.WaitForKey(), '1');
  char rest = 0;
  ASSERT_EQ(read(input_[0], &rest, 1), 1);  // the "2" is still in the pipe
  EXPECT_EQ(rest, '2');
}

TEST_F(StreamHostTest, ATypedLineIsWrittenOnceWhenEnterEndsIt) {
  StreamHost host(input_[0], output_[1], errors_[1]);
  ConsoleWindow window(host);
  Type(
      "1\x7f"
      "27\r\n5");
  EXPECT_EQ(window.ReadTypedLine(), "27");
  EXPECT_EQ(window.WaitForKey(), '5');  // the "\n" after "\r" was skipped
  EXPECT_EQ(ReadAvailable(output_[0]), "27\n");
}

TEST_F(StreamHostTest, EndOfInputClosesTheWindowAndIsNeverReadAgain) {
  StreamHost host(input_[0], output_[1], errors_[1]);
  ConsoleWindow window(host);
  EndInput();
  EXPECT_THROW(window.WaitForKey(), WindowClosed);
  EXPECT_EQ(host.WaitEvent(WaitKind::kFinished).type, HostEvent::Type::kClose);
}

TEST_F(StreamHostTest, AClosedOutputIsTheWindowGoingAway) {
  StreamHost host(input_[0], output_[1], errors_[1]);
  ConsoleWindow window(host);
  close(output_[0]);
  output_[0] = -1;
  window.WriteLine("x");
  Type("4");
  EXPECT_THROW(window.WaitForKey(), WindowClosed);  // the flush before the read fails
}

// A signal acts after the line printed when it came, once; a break that came with a close
// is still there after the close.
TEST_F(StreamHostTest, EverySignalActsAfterTheLineItCameDuringAndOnce) {
  StreamHost host(input_[0], output_[1], errors_[1]);
  ConsoleWindow window(host);
  window.WriteLine("a");
  raise(SIGINT);
  EXPECT_THROW(window.WriteLine("b"), BreakPressed);
  EXPECT_NO_THROW(window.WriteLine("c"));
  raise(SIGINT);
  raise(SIGTERM);
  EXPECT_THROW(window.WriteLine("d"), WindowClosed);
  EXPECT_THROW(window.WriteLine("e"), BreakPressed);
  EXPECT_NO_THROW(window.WriteLine("f"));
}

TEST_F(StreamHostTest, AnyOtherFailedWriteIsRunTimeError101) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  StreamHost host(input_[0], full, errors_[1]);
  ConsoleWindow window(host);
  window.WriteLine("x");
  Type("4");
  try {
    window.WaitForKey();
    ADD_FAILURE() << "the failed write went unnoticed";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.code, 101);
  }
  host.ReportError(RunTimeError{101, 0x0001, 0x0002});
  close(full);
  EXPECT_EQ(ReadAvailable(errors_[0]), "Runtime error 101 at 0001:0002.\n");
}

}  // namespace
}  // namespace kvarbunya
