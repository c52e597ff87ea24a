/*
 * Turns CP1251 text into UTF-8 lines and keeps the results in a table keyed by the text's address.
 * LookUp takes what the inline check in Line misses: it searches one bucket and hands new or
 * changed text to Remember, which appends both forms to one shared store. The constructor finds
 * the range of unwritable memory, where an address and a size are enough to know a text.
 */
#include "hosts/stream/utf8_lines.h"

#include <link.h>

#include <algorithm>
#include <cstring>

#include "console/cp1251.h"

namespace kvarbunya {

namespace {

struct ConstantRange {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
};

int NoteConstantRange(dl_phdr_info* info, std::size_t, void* data) {
  ConstantRange& range = *static_cast<ConstantRange*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    // Stopping at the first writable segment keeps the range one unbroken stretch; going on would
    // take in memory that can change.
    if ((segment.p_flags & PF_W) != 0) break;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (range.end == 0) range.start = start;
    range.end = start + segment.p_memsz;
  }
  return 1;  // the program itself comes first, and only its own constants count
}

}  // namespace

Utf8Lines::Utf8Lines() {
  ConstantRange range;
  dl_iterate_phdr(NoteConstantRange, &range);
  constant_start_ = range.start;
  constant_end_ = range.end;
}

std::string_view Utf8Lines::LookUp(std::string_view cp1251) {
  if (cp1251.empty()) return "\n";
  if (cp1251.size() > kLongestRemembered) {
    converted_.clear();
    AppendCp1251AsUtf8(converted_, cp1251);
    converted_ += '\n';
    return converted_;
  }
  if (!slots_) slots_ = std::make_unique<Slot[]>(kSlots);
  Slot* const bucket = &slots_[FirstSlot(cp1251.data())];
  Slot* open_slot = nullptr;
  for (std::size_t i = 0; i != kBucketSlots; ++i) {
    Slot& slot = bucket[i];
    if (slot.where == cp1251.data()) {
      const char* const text = store_.data() + slot.offset;
      // The size is compared even for a constant, since a shorter piece of it can begin at the
      // same address.
      if (slot.size == cp1251.size() &&
          (Constant(cp1251) || std::memcmp(text, cp1251.data(), cp1251.size()) == 0)) {
        return std::string_view(text + slot.size, slot.utf8_size);
      }
      return Remember(slot, cp1251);  // other text at the same place now
    }
    if (slot.where == nullptr && open_slot == nullptr) open_slot = &slot;
  }
  // A full bucket gives up the slot the next bits of the hash name.
  const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(cp1251.data()));
  // The top 8 bits chose the bucket; this shift keeps the top 10, so the remainder by 4 is the two
  // bits just below those.
  const std::uint64_t next_bits = (address * kHashFactor) >> (64 - kBucketBits - 2);
  return Remember(open_slot != nullptr ? *open_slot : bucket[next_bits % kBucketSlots], cp1251);
}

std::string_view Utf8Lines::Remember(Slot& slot, std::string_view cp1251) {
  if (store_.size() > kStoreLimit) {
    store_.clear();
    // Every slot's offset points into the store just emptied, so all must be forgotten with it.
    std::fill_n(slots_.get(), kSlots, Slot{});
  }
  const std::size_t offset = store_.size();
  store_.append(cp1251);
  AppendCp1251AsUtf8(store_, cp1251);
  store_ += '\n';
  slot.where = cp1251.data();
  slot.offset = static_cast<std::uint32_t>(offset);
  slot.size = static_cast<std::uint16_t>(cp1251.size());
  // This fits 16 bits: 512 characters of at most three bytes each and the line feed make 1537.
  slot.utf8_size = static_cast<std::uint16_t>(store_.size() - offset - cp1251.size());
  return std::string_view(store_.data() + offset + slot.size, slot.utf8_size);
}

}  // namespace kvarbunya
