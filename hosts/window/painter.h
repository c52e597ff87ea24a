// Drawing the window: white background, black text cell by cell from the view's corner
// (white on black where it is selected), the caret, the two scroll bars, and the
// run-time error's box over them. Each character is made into a texture once, the first
// time it shows; a frame is then a handful of copies. A painter draws in one font: a
// new size of font is a new painter.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>

#include "console/console_window.h"
#include <string>

#include "hosts/window/layout.h"
#include "hosts/window/selection.h"

namespace kvarbunya {

struct PaintState {
  bool caret = false;         // the caret shows at the cursor
  bool vertical_drag = false; // a thumb is held
  bool horizontal_drag = false;
  const Selection* selection = nullptr;  // cells shown inverted
  const std::string* error = nullptr;    // the error box's message, UTF-8
};

class WindowPainter {
 public:
  WindowPainter(SDL_Renderer* renderer, TTF_Font* font);
  ~WindowPainter();
  WindowPainter(const WindowPainter&) = delete;
  WindowPainter& operator=(const WindowPainter&) = delete;

  // Draws a whole frame and presents it.
  void Draw(const ConsoleWindow& window, const WindowLayout& layout, const PaintState& state);
  // Draws the cursor's cell again, with the caret or without, and nothing else; returns
  // where it drew (empty when the cursor is out of view). Presents nothing.
  PixelRect DrawCursorCell(const ConsoleWindow& window, const WindowLayout& layout, const PaintState& state);
  // The textures are gone (the renderer lost its device): they are made again.
  void Forget();

 private:
  // A character in ink, or in paper for a selected cell.
  SDL_Texture* Glyph(unsigned char c, bool inverted);
  void DrawText(const ConsoleWindow& window, const WindowLayout& layout, const PaintState& state);
  void DrawCell(const ConsoleWindow& window, const WindowLayout& layout, int row, int column,
                const Selection* selection);
  void DrawString(const std::string& utf8, int x, int y, const PixelRect& clip, bool inverted);
  void DrawErrorBox(const WindowLayout& layout, const std::string& message);
  void DrawCaret(const ConsoleWindow& window, const WindowLayout& layout, const Selection* selection);
  void DrawBar(const BarLayout& bar, int total, int visible, int position, bool held);

  SDL_Renderer* renderer_;
  TTF_Font* font_;
  // Each character in ink (the first 256) and in paper (the next), made as they are
  // first needed: a copy without colour modulation takes SDL's fast blit.
  std::array<SDL_Texture*, 512> glyphs_ = {};
  std::array<bool, 512> tried_ = {};  // a character the font could not render is not tried again
};

}  // namespace kvarbunya
