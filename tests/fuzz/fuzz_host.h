// What the fuzz targets share: a console host that takes its events from the fuzzer's
// bytes and checks, at every line and every wait, what must always hold.
//
// The bytes, read in order: a byte is the key with that code, except two prefixes.
//   0xFF, then a byte: 0-7 a scroll command, 8 a resize (two more bytes: rows, columns),
//         9 the break key, 10 the window closed, 11 the output failing: the next line
//         written, or the next wait (which sends out what is pending, as a stream's
//         does), fails with the run-time error 101; any other, the key with that code.
//   0xFE: the event after it comes as type-ahead, from PollEvent while text prints.
// 0x98, which CP1251 leaves unassigned, is no key: no host delivers it, so it is skipped.
// When the bytes or the budget of waits run out, the window is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/frame.h"
#include "console/host.h"
#include "console/story_text.h"

namespace kvarbunya::fuzz {

// An invariant that failed: says which and aborts, which the fuzzer takes as a crash.
[[noreturn]] inline void Broken(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "broken: %s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}
#define KV_FUZZ_CHECK(condition, detail)                             \
  do {                                                               \
    if (!(condition)) ::kvarbunya::fuzz::Broken(#condition, detail); \
  } while (false)

// Every byte is a CP1251 character and comes back the same through UTF-8.
void CheckCp1251RoundTrip(std::string_view cp1251);

class FuzzHost : public ConsoleHost {
 public:
  FuzzHost(const std::uint8_t* data, std::size_t size, int wait_budget);

  void LineWritten(const StoryLine& line) override;
  void Present(const Frame& frame, const FrameChange& change) override;
  std::optional<HostEvent> PollEvent() override;
  HostEvent WaitEvent(WaitKind kind) override;
  void ReportError(const RunTimeError& error) override;

  // The lines printed, CP1251, typed lines among them.
  const std::string& LastLine() const { return last_line_; }
  std::size_t Lines() const { return lines_; }

  // How the run went, for the exit code to be checked against: whether a write failed,
  // the first break or close the game was given before it was over, whether the
  // finished state came, and the report shown, if any.
  bool WriteFailed() const { return write_failed_; }
  std::optional<HostEvent::Type> FirstEndInPlay() const { return first_end_in_play_; }
  bool SawFinished() const { return finished_; }
  const std::optional<std::string>& Report() const { return report_; }

 private:
  std::optional<HostEvent> NextEvent();
  // Notes the event handed to the game, and returns it.
  HostEvent Deliver(HostEvent event);
  void FailIfAsked();
  void CheckWindow() const;

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
  int waits_left_;
  bool in_typed_line_ = false;
  bool finished_ = false;
  std::string last_line_;
  std::size_t lines_ = 0;
  bool fail_next_output_ = false;
  bool write_failed_ = false;
  std::optional<HostEvent::Type> first_end_in_play_;
  std::optional<std::string> report_;
};

}  // namespace kvarbunya::fuzz
