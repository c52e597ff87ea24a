// The UTF-8 of the lines the stream console writes, remembered: the story's lines are
// constants, written again at every restart, and copying a line's UTF-8 costs a fraction
// of converting it afresh.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kvarbunya {

class Utf8Lines {
 public:
  Utf8Lines();

  // The CP1251 text as UTF-8, exactly as AppendCp1251AsUtf8 makes it, followed by "\n".
  // Valid until the next call. The text is remembered by where it is; it is taken from
  // memory only while it still reads as it did, so a buffer that holds other text now is
  // converted afresh.
  std::string_view Line(std::string_view cp1251) {
    // Inline, what nearly every line is: one of the program's constants seen before, in
    // the first slot of its bucket.
    if (slots_) {
      const Slot& slot = slots_[FirstSlot(cp1251.data())];
      if (slot.where == cp1251.data() && slot.size == cp1251.size() && Constant(cp1251)) {
        return std::string_view(store_.data() + slot.offset + slot.size, slot.utf8_size);
      }
    }
    return LookUp(cp1251);
  }

 private:
  // A remembered line: its CP1251 text and then its UTF-8 line lie at `offset` in
  // `store_`. Four slots to a bucket (one cache line), so that lines whose addresses
  // hash alike are remembered side by side instead of pushing each other out.
  struct Slot {
    const char* where = nullptr;
    std::uint32_t offset = 0;
    std::uint16_t size = 0;
    std::uint16_t utf8_size = 0;
  };
  static_assert(sizeof(Slot) == 16);
  static constexpr int kBucketBits = 8;
  static constexpr std::size_t kBucketSlots = 4;
  static constexpr std::size_t kSlots = kBucketSlots << kBucketBits;  // more than the story has
  // Longer text is converted every time: no story line is this long.
  static constexpr std::size_t kLongestRemembered = 512;
  // The store only grows while new text comes (a typed line, a line pushed out and back);
  // past this it starts again from nothing, so that it stays small however long the game.
  static constexpr std::size_t kStoreLimit = std::size_t{1} << 18;

  // Where the text is, hashed (Fibonacci hashing), so that the story's lines, side by
  // side in memory, spread over the whole table: the first slot of its bucket.
  static std::size_t FirstSlot(const char* where) {
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(where));
    return static_cast<std::size_t>((address * kHashFactor) >> (64 - kBucketBits)) * kBucketSlots;
  }
  static constexpr std::uint64_t kHashFactor = 0x9E3779B97F4A7C15u;
  std::string_view LookUp(std::string_view cp1251);
  std::string_view Remember(Slot& slot, std::string_view cp1251);
  // Whether the text lies in a part of the program that is never written (its code and
  // constants, the story's lines among them): such text needs no second look.
  bool Constant(std::string_view text) const {
    const auto start = reinterpret_cast<std::uintptr_t>(text.data());
    return start >= constant_start_ && start < constant_end_ && text.size() <= constant_end_ - start;
  }

  // Where the program's segments that are never written lie, [start, end): those before
  // its first writable one, side by side.
  std::uintptr_t constant_start_ = 0;
  std::uintptr_t constant_end_ = 0;

  std::unique_ptr<Slot[]> slots_;  // made with the first line
  std::string store_;
  std::string converted_;  // the line that was too long to remember
};

}  // namespace kvarbunya
