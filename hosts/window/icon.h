// The window's icon, drawn by the program itself so that no image file is needed: a
// white question mark on a blue disc, as the classic system "question" icon looks.
// Pure: pixels out.
#pragma once

#include <cstdint>
#include <vector>

namespace kvarbunya {

inline constexpr std::uint32_t kIconBlue = 0xFF1E64C8;  // ARGB
inline constexpr std::uint32_t kIconWhite = 0xFFFFFFFF;

// `size` x `size` pixels, row by row from the top, each 0xAARRGGBB (not premultiplied);
// the edges are smoothed, outside the disc is transparent.
// Only the pixels an edge of the design crosses are sampled finely.
std::vector<std::uint32_t> QuestionIcon(int size);
// The same with every pixel sampled finely: the slow reference QuestionIcon keeps to.
std::vector<std::uint32_t> QuestionIconSampled(int size);

}  // namespace kvarbunya
