// The terminal console's input wait, driven through pipes in place of the terminal and
// the signals' wake-up: keys, the end of input, a wake-up that brings nothing, escape
// sequences cut short, and the moment it brings the terminal up to date.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string_view>

#include "console/host.h"
#include "hosts/terminal/input.h"
#include "hosts/terminal/keys.h"

namespace kvarbunya {
namespace {

constexpr int kSequenceGapMs = 20;

// A pipe that never blocks, both ends closed at the end.
struct Pipe {
  Pipe() { EXPECT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0); }
  ~Pipe() {
    for (const int fd : fds) {
      if (fd >= 0) close(fd);
    }
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int ReadEnd() const { return fds[0]; }
  int WriteEnd() const { return fds[1]; }
  void CloseWriteEnd() {
    close(fds[1]);
    fds[1] = -1;
  }

  int fds[2] = {-1, -1};
};

class TerminalInputWaitTest : public ::testing::Test {
 protected:
  // Types `keys` as the terminal would send them.
  void Type(std::string_view keys) const {
    ASSERT_EQ(write(input_.WriteEnd(), keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  void WakeUp() const { ASSERT_EQ(write(wake_.WriteEnd(), "!", 1), 1); }
  void EndInput() { input_.CloseWriteEnd(); }
  bool WakeUpEmpty() const {
    char c;
    return read(wake_.ReadEnd(), &c, 1) < 0 && errno == EAGAIN;
  }

  // The next read of the wait; `on_idle` runs at every idle, with its count from 1.
  TerminalRead Wait(const std::function<void(int)>& on_idle = nullptr) {
    return input_wait_.Wait([&] {
      ++idles_;
      if (on_idle) on_idle(idles_);
    });
  }

  Pipe input_;
  Pipe wake_;
  int idles_ = 0;
  int reads_ = 0;
  TerminalInputWait input_wait_{input_.ReadEnd(),
                                wake_.ReadEnd(),
                                kSequenceGapMs,
                                TerminalKeyDecoder(),
                                [this]() -> std::optional<TerminalInput> {
                                  ++reads_;
                                  unsigned char c = 0;
                                  if (read(input_.ReadEnd(), &c, 1) != 1) return std::nullopt;
                                  return TerminalInput::Character(c);
                                },
                                [] { return std::optional<MouseAction>(); }};
};

TerminalRead Key(unsigned char key) { return TerminalRead::Event(HostEvent::Key(key)); }

MATCHER_P(Is, expected, "") { return arg.kind == expected.kind && arg.event == expected.event; }

TEST_F(TerminalInputWaitTest, KeysAlreadyThereComeWithoutSleeping) {
  Type("ab");
  EXPECT_THAT(Wait(), Is(Key('a')));
  EXPECT_THAT(Wait(), Is(Key('b')));
  EXPECT_EQ(idles_, 0);
}

TEST_F(TerminalInputWaitTest, TheTerminalIsBroughtUpToDateBeforeTheWaitSleeps) {
  EXPECT_THAT(Wait([&](int) { Type("x"); }), Is(Key('x')));
  EXPECT_EQ(idles_, 1);
}

TEST_F(TerminalInputWaitTest, AWakeUpThatBringsNoEventSleepsAgain) {
  // The wake-up comes with no signal's flag set: nothing to say, and the next key is
  // the next event.
  const TerminalRead read = Wait([&](int idle) {
    if (idle == 1) WakeUp();
    if (idle == 2) Type("k");
  });
  EXPECT_THAT(read, Is(Key('k')));
  EXPECT_EQ(idles_, 2);
  EXPECT_TRUE(WakeUpEmpty()) << "the wake-up is emptied, not seen again and again";
}

TEST_F(TerminalInputWaitTest, TheEndOfInputClosesTheWindowForGood) {
  EndInput();
  EXPECT_THAT(Wait(), Is(TerminalRead::Event(HostEvent::Close())));
  const int reads = reads_;
  EXPECT_THAT(Wait(), Is(TerminalRead::Event(HostEvent::Close())));
  EXPECT_THAT(*input_wait_.Poll(), Is(TerminalRead::Event(HostEvent::Close())));
  EXPECT_EQ(reads_, reads) << "input that has ended is never read again";
  EXPECT_EQ(idles_, 1);
}

TEST_F(TerminalInputWaitTest, KeysTypedJustBeforeTheEndComeBeforeTheClose) {
  EXPECT_THAT(Wait([&](int) {
                Type("a");
                EndInput();
              }),
              Is(Key('a')));
  EXPECT_THAT(Wait(), Is(TerminalRead::Event(HostEvent::Close())));
}

TEST_F(TerminalInputWaitTest, EscapeSequences) {
  // A lone Escape: ncurses has already waited for the rest, so it is the key at once.
  Type("\x1b");
  EXPECT_THAT(Wait(), Is(Key(kKeyEscape)));
  EXPECT_EQ(idles_, 0);

  // A sequence whose rest comes while the wait sleeps: Ctrl+Home.
  Type("\x1b[1;");
  EXPECT_THAT(Wait([&](int) { Type("5H"); }),
              Is(TerminalRead::Event(HostEvent::Scroll(ScrollCommand::kTop))));

  // One whose rest never comes is dropped after the gap; the next key is the next event.
  idles_ = 0;
  Type("\x1b[1;");
  EXPECT_THAT(Wait([&](int idle) {
                if (idle == 2) Type("z");
              }),
              Is(Key('z')));
  EXPECT_EQ(idles_, 2) << "a short sleep for the rest, then a long one";
}

TEST_F(TerminalInputWaitTest, PollNeverSleeps) {
  EXPECT_FALSE(input_wait_.Poll().has_value());
  Type("q");
  EXPECT_THAT(*input_wait_.Poll(), Is(Key('q')));
  EXPECT_FALSE(input_wait_.Poll().has_value());
  EXPECT_EQ(idles_, 0);
}

}  // namespace
}  // namespace kvarbunya
