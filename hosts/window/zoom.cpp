#include "hosts/window/zoom.h"

#include <algorithm>
#include <cmath>

#include "console/console_window.h"

namespace kvarbunya {

int FittingPixels(PixelSize drawable, int bar, int pixels, PixelSize cell) {
  if (pixels <= 0 || cell.width <= 0 || cell.height <= 0) return kSmallestFontPixels;
  // Width: 117 cells and a margin of half a cell each side are 118 cells; height: 41.
  const double wide = double(drawable.width - bar) / (double(cell.width) * (ConsoleWindow::kColumns + 1));
  const double high = double(drawable.height - bar) / (double(cell.height) * (ConsoleWindow::kRows + 1));
  const double fitting = std::floor(double(pixels) * std::min(wide, high));
  return int(std::clamp(fitting, double(kSmallestFontPixels), double(kLargestFontPixels)));
}

int ClampZoom(int steps) { return std::clamp(steps, -kZoomOutSteps, kZoomInSteps); }

int ZoomedPixels(int fitting, int steps) {
  const double zoomed = std::round(double(fitting) * std::pow(1.125, ClampZoom(steps)));
  // Every step changes the size, also where an eighth of it is less than a pixel.
  int pixels = int(zoomed);
  if (steps > 0) pixels = std::max(pixels, fitting + ClampZoom(steps));
  if (steps < 0) pixels = std::min(pixels, fitting + ClampZoom(steps));
  return std::clamp(pixels, kSmallestFontPixels, kLargestFontPixels);
}

}  // namespace kvarbunya
