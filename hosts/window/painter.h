// Drawing the console's frames (console/frame.h) in the window: white background, black
// text cell by cell from the view's corner (white on black where it is selected), the
// caret, the two scroll bars, the end line below them once the game is over, and the
// run-time error's box over them. Each character is made into a texture once, the first
// time it shows. The view's text is kept in a texture of its own: a frame draws there
// only the rows its change says are new (the rest keep their pixels where the view
// moved), copies it into the window, and draws the selection, the caret, the bars and
// the box over it. A painter draws in one font: a new size of font is a new painter.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/frame.h"
#include "hosts/window/layout.h"
#include "hosts/window/selection.h"

namespace kvarbunya {

struct PaintState {
  bool caret = false;          // the caret shows at the cursor
  bool vertical_drag = false;  // a thumb is held
  bool horizontal_drag = false;
  const Selection* selection = nullptr;  // cells shown inverted
  const std::string* error = nullptr;    // the error box's message, UTF-8
  std::string_view end_line;             // the end line's words, UTF-8, once the game is over
};

class WindowPainter {
 public:
  // `keeps_frame`: the window keeps the pixels of the frame shown last until the next is
  // presented (SDL's own renderer drawing into the window's pixels), so that a frame
  // copies only the text that changed into it.
  WindowPainter(SDL_Renderer* renderer, TTF_Font* font, bool keeps_frame = false);
  ~WindowPainter();
  WindowPainter(const WindowPainter&) = delete;
  WindowPainter& operator=(const WindowPainter&) = delete;

  // Draws a whole frame and presents it.
  void Draw(const Frame& frame, const WindowLayout& layout, const PaintState& state);
  // The same, every cell drawn afresh into the window, as where no texture can be drawn
  // into.
  void DrawAfresh(const Frame& frame, const WindowLayout& layout, const PaintState& state);
  // Draws the cursor's cell again, with the caret or without, and nothing else; returns
  // where it drew (empty when the cursor is out of view). Presents nothing.
  PixelRect DrawCursorCell(const Frame& frame, const WindowLayout& layout, const PaintState& state);
  // Brings the view's text up to date where it is kept, and draws nothing into the window:
  // the next Draw only copies it there.
  void Prepare(const Frame& frame, const WindowLayout& layout);
  // What changed from the frame before to the one drawn next; the changes of frames not
  // drawn add up.
  void Take(const FrameChange& change);
  // The window's pixels are not the last frame's (a new size, an exposure): the next
  // frame copies all the text.
  void FrameLost();
  // The textures are gone (the renderer lost its device, or its targets): they are made
  // again, and the text drawn whole.
  void Forget();

 private:
  // A character in ink, or in paper for a selected cell.
  SDL_Texture* Glyph(unsigned char c, bool inverted);
  void DrawText(const Frame& frame, const WindowLayout& layout, const PaintState& state);
  // `origin` is where the drawing's corner lies in the window: the view's in its texture.
  void DrawCell(const WindowLayout& layout, int row, int column, unsigned char c, bool inverted,
                SDL_Point origin = {0, 0});
  // Brings the view's texture up to the window's text; false where there is none.
  bool UpdateText(const Frame& frame, const WindowLayout& layout);
  bool MakeTextTexture(int width, int height);
  void DropTextTextures();
  // Where a band of the view lies in the texture.
  int SlotY(const WindowLayout& layout, int band) const;
  // The view's text from the texture into `part` of the window.
  void CopyText(const WindowLayout& layout, const PixelRect& part);
  // A band of the view in the window, cut by the view's edge.
  PixelRect BandRect(const WindowLayout& layout, int band) const;
  void DrawBand(const Frame& frame, const WindowLayout& layout, int band);
  // The cells of a band of the view as they are to show; empty below the text.
  std::string_view BandCells(const Frame& frame, const WindowLayout& layout, int band) const;
  int Bands(const WindowLayout& layout) const;
  // The selection's cells and the caret, over the text copied into the window.
  void DrawOverText(const Frame& frame, const WindowLayout& layout, const PaintState& state);
  void DrawString(const std::string& utf8, int x, int y, const PixelRect& clip, bool inverted);
  void DrawErrorBox(const WindowLayout& layout, const std::string& message);
  // The bars, their corner and the end line (where the layout has one).
  void DrawFrame(const Frame& frame, const WindowLayout& layout, const PaintState& state);
  void DrawEndLine(const WindowLayout& layout, std::string_view words);
  void DrawCaret(const Frame& frame, const WindowLayout& layout, const Selection* selection);
  void DrawBar(const BarLayout& bar, int total, int visible, int position, bool held);

  SDL_Renderer* renderer_;
  TTF_Font* font_;
  // Each character in ink (the first 256) and in paper (the next), made as they are
  // first needed: a copy without colour modulation takes SDL's fast blit.
  std::array<SDL_Texture*, 512> glyphs_ = {};
  std::array<bool, 512> tried_ = {};  // a character the font could not render is not tried again

  // The view's text, a band of the view's width for each row it shows, kept as a ring:
  // the view's first band is at `first_slot_`, so that a scroll turns the ring and draws
  // only the bands that come in.
  SDL_Texture* text_ = nullptr;
  int first_slot_ = 0;
  // For a window that keeps its frame: whether all the text is to be copied next, the
  // bands drawn again this frame, and those the last frame drew over (caret, selection).
  bool keeps_frame_;
  bool whole_ = true;
  std::vector<bool> changed_;
  std::vector<int> overlaid_;
  bool no_text_texture_ = false;  // the renderer cannot draw into one: frames are drawn afresh
  // What the texture holds: whether each band of the view shows its row of the last
  // frame drawn, and the geometry and column they were drawn at.
  std::vector<bool> bands_;
  PixelRect drawn_view_;
  PixelRect drawn_text_;
  PixelSize drawn_cell_;
  int drawn_left_ = -1;
  // The change since the last frame drawn: the view's move, the rows of the view new.
  bool pending_afresh_ = false;
  int pending_shift_ = 0;
  std::vector<bool> pending_rows_;
};

}  // namespace kvarbunya
