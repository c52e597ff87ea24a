// Drawing the window: white background, black text cell by cell from the view's corner,
// the caret, the two scroll bars. Each character is made into a texture once, the first
// time it shows; a frame is then a handful of copies.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>

#include "console/console_window.h"
#include "hosts/window/layout.h"

namespace kvarbunya {

struct PaintState {
  bool caret = false;         // the caret shows at the cursor
  bool vertical_drag = false; // a thumb is held
  bool horizontal_drag = false;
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
  PixelRect DrawCursorCell(const ConsoleWindow& window, const WindowLayout& layout, bool caret);
  // The textures are gone (the renderer lost its device): they are made again.
  void Forget();
  // Another font: the characters are drawn afresh in it.
  void SetFont(TTF_Font* font);

 private:
  SDL_Texture* Glyph(unsigned char c);
  void DrawText(const ConsoleWindow& window, const WindowLayout& layout, bool caret);
  void DrawCell(const ConsoleWindow& window, const WindowLayout& layout, int row, int column);
  void DrawCaret(const ConsoleWindow& window, const WindowLayout& layout);
  void DrawBar(const BarLayout& bar, int total, int visible, int position, bool held);

  SDL_Renderer* renderer_;
  TTF_Font* font_;
  std::array<SDL_Texture*, 256> glyphs_ = {};
  std::array<bool, 256> tried_ = {};  // a character the font could not render is not tried again
};

}  // namespace kvarbunya
