#include "hosts/window/icon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvarbunya {

namespace {

// The design on a disc of radius 1 about the origin, y down. The question mark is a
// ring's upper part with its left end cut square, a stem down from the ring's lowest
// point, and a dot.
constexpr double kHookY = -0.30;      // the ring's centre
constexpr double kHookRadius = 0.30;  // to the middle of the stroke
constexpr double kStroke = 0.19;
constexpr double kStemBottom = 0.22;
constexpr double kDotY = 0.50;
constexpr double kDotRadius = 0.12;

bool InQuestionMark(double x, double y) {
  const double dx = x;
  const double dy = y - kHookY;
  const double r = std::hypot(dx, dy);
  if (std::abs(r - kHookRadius) <= kStroke / 2) {
    // The ring, all but its lower left quarter (from straight down round to straight
    // left); in y-down terms that is the angle range (90°, 180°).
    const double angle = std::atan2(dy, dx);
    if (!(angle > std::numbers::pi / 2 && angle < std::numbers::pi)) return true;
  }
  // The stem, from the ring's lowest point down.
  if (std::abs(x) <= kStroke / 2 && y >= kHookY + kHookRadius - kStroke / 2 && y <= kStemBottom) return true;
  return std::hypot(x, y - kDotY) <= kDotRadius;
}

std::uint32_t Mix(double disc, double mark) {
  // White over blue by `mark`, the whole with coverage `disc`.
  const auto channel = [&](int shift) {
    const double blue = (kIconBlue >> shift) & 0xFF;
    return static_cast<std::uint32_t>(std::lround(blue + (255.0 - blue) * mark)) << shift;
  };
  const auto alpha = static_cast<std::uint32_t>(std::lround(255.0 * disc));
  return alpha << 24 | channel(16) | channel(8) | channel(0);
}

// What a point of the design is: outside the disc, blue, or white.
enum class Ink : unsigned char { kNone, kBlue, kWhite };

Ink InkAt(double x, double y) {
  if (std::hypot(x, y) > 0.98) return Ink::kNone;
  return InQuestionMark(x, y) ? Ink::kWhite : Ink::kBlue;
}

constexpr int kSamples = 4;  // a side: 16 samples a pixel

std::uint32_t SampledPixel(int px, int py, double scale) {
  int in_disc = 0;
  int in_mark = 0;
  for (int sy = 0; sy < kSamples; ++sy) {
    for (int sx = 0; sx < kSamples; ++sx) {
      const Ink at =
          InkAt((px + (sx + 0.5) / kSamples) * scale - 1.0, (py + (sy + 0.5) / kSamples) * scale - 1.0);
      if (at == Ink::kNone) continue;
      ++in_disc;
      if (at == Ink::kWhite) ++in_mark;
    }
  }
  const double disc = double(in_disc) / (kSamples * kSamples);
  const double mark = in_disc > 0 ? double(in_mark) / in_disc : 0.0;
  return in_disc > 0 ? Mix(disc, mark) : 0;
}

}  // namespace

std::vector<std::uint32_t> QuestionIconSampled(int size) {
  size = std::max(size, 1);
  std::vector<std::uint32_t> pixels(std::size_t(size) * std::size_t(size));
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      pixels[std::size_t(py) * std::size_t(size) + std::size_t(px)] = SampledPixel(px, py, 2.0 / size);
    }
  }
  return pixels;
}

std::vector<std::uint32_t> QuestionIcon(int size) {
  size = std::max(size, 1);
  std::vector<std::uint32_t> pixels(std::size_t(size) * std::size_t(size));
  const double scale = 2.0 / size;
  // The design at each pixel's corners: a pixel whose four corners agree lies wholly in
  // one colour (no stroke of the design is thinner than a pixel at any size drawn), so
  // only the pixels an edge crosses are sampled finely.
  const std::size_t side = std::size_t(size) + 1;
  std::vector<Ink> corners(side * side);
  for (std::size_t cy = 0; cy < side; ++cy) {
    for (std::size_t cx = 0; cx < side; ++cx) {
      corners[cy * side + cx] = InkAt(double(cx) * scale - 1.0, double(cy) * scale - 1.0);
    }
  }
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      const std::size_t corner = std::size_t(py) * side + std::size_t(px);
      const Ink ink = corners[corner];
      std::uint32_t& pixel = pixels[std::size_t(py) * std::size_t(size) + std::size_t(px)];
      if (corners[corner + 1] == ink && corners[corner + side] == ink && corners[corner + side + 1] == ink) {
        pixel = ink == Ink::kNone ? 0 : Mix(1.0, ink == Ink::kWhite ? 1.0 : 0.0);
        continue;
      }
      pixel = SampledPixel(px, py, scale);
    }
  }
  return pixels;
}

}  // namespace kvarbunya
