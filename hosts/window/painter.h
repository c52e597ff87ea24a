// Drawing the console's frames (console/frame.h) in the window: white background, black
// text cell by cell from the view's corner (white on black where it is selected), the
// caret, the two scroll bars, the end line below them once the game is over, and the
// run-time error's box over them. Each character is made once, the first time it shows
// or ahead while the game waits, into a cell of paper with its ink on it (and one of ink
// with paper on it, for a selected cell), which a copy puts in place without blending.
// The view's text is kept in a texture of its own: a frame draws there only the rows its
// change says are new (the rest keep their pixels where the view moved), copies it into
// the window, and draws the selection, the caret, the bars and the box over it. Where
// the window keeps its pixels, a frame copies only what changed, the window itself moves
// the rest when the view scrolls, and only what was drawn is shown. A painter draws in
// one font: a new size of font is a new painter.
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
#include "hosts/window/font.h"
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

// A window that keeps the pixels of the frame shown last (SDL's own renderer drawing
// into the window's pixels): what the renderer drew is shown part by part, and the
// window may move what it shows itself.
class KeptFrame {
 public:
  virtual ~KeptFrame() = default;
  // Shows what the renderer drew in `parts` of its target, and nothing else.
  virtual void Show(const std::vector<PixelRect>& parts) = 0;
  // Moves what the window shows in `area` up by `dy` pixels (down where negative),
  // within it; false where the window cannot, and nothing moved.
  virtual bool Scroll(const PixelRect& area, int dy) = 0;
};

class WindowPainter {
 public:
  // `kept`: the window keeps its frame's pixels, so that a frame copies only the text
  // that changed into it (nullptr where it does not: every frame is drawn whole).
  WindowPainter(SDL_Renderer* renderer, const ConsoleFont& font, KeptFrame* kept = nullptr);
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
  // Makes the next character not made yet, ahead of its first showing; false once every
  // character is made.
  bool MakeNextGlyph();
  // What changed from the frame before to the one drawn next; the changes of frames not
  // drawn add up.
  void Take(const FrameChange& change);
  // The window's pixels are not the last frame's (a new size, an exposure): the next
  // frame copies all the text.
  void FrameLost();
  // The textures are gone (the renderer lost its device, or its targets): they are made
  // again, and the text drawn whole.
  void Forget();
  // Takes the texture `other` keeps the view's text in (a painter for another font in the
  // same window), to draw this painter's text in where it is large enough: a frame of
  // the whole window's size is not allocated again.
  void TakeTextTexture(WindowPainter& other);

 private:
  // A character in ink, or in paper for a selected cell; `opaque` says whether it is a
  // whole cell, paper and all, or the character alone, to blend (one whose ink reaches
  // past its cell).
  SDL_Texture* Glyph(unsigned char c, bool inverted, bool* opaque = nullptr);
  void MakeGlyph(unsigned char c);
  void MakeInverted(unsigned char c);
  // A cell of `paper` with the character's ink in `ink` on it.
  SDL_Texture* OpaqueGlyph(SDL_Surface* white, SDL_Color paper, SDL_Color ink);
  // The window's pixel format, or one without alpha where there is no window.
  Uint32 TextFormat() const;
  void DrawText(const Frame& frame, const WindowLayout& layout, const PaintState& state);
  // `origin` is where the drawing's corner lies in the window: the view's in its texture.
  // A row is drawn in two passes, its whole cells first and then the characters that
  // blend (kBoth draws a cell alone): the first pass tells whether the cell has one left.
  enum class Pass { kOpaque, kBlended, kBoth };
  bool DrawCell(const WindowLayout& layout, int row, int column, unsigned char c, bool inverted, Pass pass,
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

  // Shows the frame drawn: whole, or where the window keeps its pixels and `whole` is
  // false, only the bands marked, and the bars, their corner and the end line where
  // `edges` says they were drawn.
  void Show(const WindowLayout& layout, bool whole, const std::vector<bool>& bands, bool edges);
  void ShowWhole();

  SDL_Renderer* renderer_;
  TTF_Font* font_;
  PixelSize cell_;  // the font's
  // Each character in ink (the first 256) and in paper (the next), both made from one
  // rendering as the character is first needed: a copy without colour modulation or
  // blending takes SDL's fast blit.
  std::array<SDL_Texture*, 512> glyphs_ = {};
  std::array<bool, 256> blends_ = {};  // the character's ink reaches past its cell
  // The rendering of a character kept until its copy in paper is made.
  std::array<SDL_Surface*, 256> whites_ = {};
  std::array<bool, 256> tried_ = {};  // a character the font could not render is not tried again
  int next_ahead_ = 0;                // the next character to make ahead

  // The view's text, a band of the view's width for each row it shows, kept as a ring:
  // the view's first band is at `first_slot_`, so that a scroll turns the ring and draws
  // only the bands that come in.
  SDL_Texture* text_ = nullptr;
  int first_slot_ = 0;
  // For a window that keeps its frame: whether all the text is to be copied next, the
  // bands drawn again this frame, and those the last frame drew over (caret, selection).
  KeptFrame* kept_;
  bool whole_ = true;
  std::vector<bool> changed_;
  std::vector<int> overlaid_;
  // The rows the view moved by since the window last showed it whole: the window moves
  // its pixels by as many bands, and shows only the bands that came in.
  int window_shift_ = 0;
  bool no_text_texture_ = false;  // the renderer cannot draw into one: frames are drawn afresh
  // What the bars, their corner and the end line show as the window shows them last;
  // a kept frame draws them again only where that changes.
  struct Edges {
    ScrollRange rows, columns;
    bool vertical_drag = false;
    bool horizontal_drag = false;
    std::string end_line;
    PixelRect vertical, horizontal, corner, end;
    bool operator==(const Edges&) const = default;
  };
  std::optional<Edges> edges_;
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
