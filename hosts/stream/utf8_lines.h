// The UTF-8 of the lines the stream console writes, remembered: the story's lines are
// constants, written again at every restart, and copying a line's UTF-8 costs a fraction
// of converting it afresh.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kvarbunya {

class Utf8Lines {
 public:
  // Appends the CP1251 text to `out` as UTF-8, exactly as AppendCp1251AsUtf8 does. The
  // text is remembered by where it is; it is taken from memory only while it still reads
  // as it did, so a buffer that holds other text now is converted afresh.
  void Append(std::string& out, std::string_view cp1251);

 private:
  struct Line {
    const char* where = nullptr;
    std::string cp1251;
    std::string utf8;
  };
  static constexpr int kLineBits = 10;
  static constexpr std::size_t kLines = std::size_t{1} << kLineBits;  // more than the story has
  // Longer text is converted every time: no story line is this long.
  static constexpr std::size_t kLongestRemembered = 512;
  std::array<Line, kLines> lines_;
};

}  // namespace kvarbunya
