// What the fuzz targets share: a console host that takes its events from the fuzzer's
// bytes and checks, at every line and every wait, what must always hold.
//
// The bytes, read in order: a byte is the key with that code, except two prefixes.
//   0xFF, then a byte: 0-7 a scroll command, 8 a resize (two more bytes: rows, columns),
//         9 the break key, 10 the window closed; any other, the key with that code.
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

#include "console/host.h"

namespace kvarbunya::fuzz {

// An invariant that failed: says which and aborts, which the fuzzer takes as a crash.
[[noreturn]] inline void Broken(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "broken: %s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}
#define KV_FUZZ_CHECK(condition, detail) \
  do {                                   \
    if (!(condition)) ::kvarbunya::fuzz::Broken(#condition, detail); \
  } while (false)

// Every byte is a CP1251 character and comes back the same through UTF-8.
void CheckCp1251RoundTrip(std::string_view cp1251);

class FuzzHost : public ConsoleHost {
 public:
  FuzzHost(const std::uint8_t* data, std::size_t size, int wait_budget);

  void LineWritten(std::string_view text) override;
  void Show() override;
  std::optional<HostEvent> PollEvent() override;
  HostEvent WaitEvent(WaitKind kind) override;
  void ReportError(std::string_view message) override;

  // The lines printed, CP1251, typed lines among them.
  const std::string& LastLine() const { return last_line_; }
  std::size_t Lines() const { return lines_; }

 private:
  std::optional<HostEvent> NextEvent();
  void CheckWindow() const;

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
  int waits_left_;
  bool in_typed_line_ = false;
  bool finished_ = false;
  std::string last_line_;
  std::size_t lines_ = 0;
};

}  // namespace kvarbunya::fuzz
