#include "hosts/stream/utf8_lines.h"

#include <cstdint>

#include "console/cp1251.h"

namespace kvarbunya {

void Utf8Lines::Append(std::string& out, std::string_view cp1251) {
  if (cp1251.size() > kLongestRemembered) {
    AppendCp1251AsUtf8(out, cp1251);
    return;
  }
  // Where the text is, hashed (Fibonacci hashing), so that the story's lines, side by
  // side in memory, spread over the whole table.
  const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(cp1251.data()));
  Line& line = lines_[(address * 0x9E3779B97F4A7C15u) >> (64 - kLineBits)];
  if (line.where == cp1251.data() && std::string_view(line.cp1251) == cp1251) {
    out += line.utf8;
    return;
  }
  line.where = cp1251.data();
  line.cp1251.assign(cp1251);
  line.utf8.clear();
  AppendCp1251AsUtf8(line.utf8, cp1251);
  out += line.utf8;
}

}  // namespace kvarbunya
