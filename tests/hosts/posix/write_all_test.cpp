// Writing a whole buffer to an output that may be full, with a break or close signal
// come or not: a full output gives way to the signal, one with room is written anyway.
#include "hosts/posix/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "hosts/posix/signals.h"
#include "hosts/posix/wait.h"

namespace kvarbunya::posix {
namespace {

class WriteAllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallSignals();
    ASSERT_EQ(pipe(pipe_), 0);
    for (const int fd : pipe_) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  void TearDown() override {
    while (TakeSignalEvent()) {
    }
    for (const int fd : pipe_) close(fd);
  }
  // Fills the pipe until it takes no more.
  void Fill() {
    const std::string block(4096, 'x');
    while (write(pipe_[1], block.data(), block.size()) > 0) {
    }
    const char byte = 'x';
    while (write(pipe_[1], &byte, 1) > 0) {
    }
  }

  int pipe_[2] = {-1, -1};
};

TEST_F(WriteAllTest, AFullOutputGivesWayToABreakOrCloseSignalAndOneWithRoomIsWritten) {
  struct Case {
    const char* name;
    int signal;  // 0: none
    bool full;
    WriteResult result;
  };
  const Case cases[] = {
      {"a close signal, the output full", SIGTERM, true, WriteResult::kInterrupted},
      {"a hang-up, the output full", SIGHUP, true, WriteResult::kInterrupted},
      {"a break signal, the output full", SIGINT, true, WriteResult::kInterrupted},
      {"a close signal, room for all", SIGTERM, false, WriteResult::kWritten},
      {"no signal, room for all", 0, false, WriteResult::kWritten},
  };
  for (const Case& c : cases) {
    Drain(pipe_[0]);
    if (c.full) Fill();
    if (c.signal != 0) std::raise(c.signal);
    EXPECT_EQ(WriteAll(pipe_[1], "a line\n"), c.result) << c.name;
    // The signal is left for the console to take as its event.
    EXPECT_EQ(TakeSignalEvent().has_value(), c.signal != 0) << c.name;
  }
}

}  // namespace
}  // namespace kvarbunya::posix
