#include "hosts/window/painter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "console/cp1251.h"

namespace kvarbunya {

namespace {

struct Colour {
  Uint8 r, g, b;
};
constexpr Colour kPaper{255, 255, 255};
constexpr Colour kInk{0, 0, 0};
constexpr Colour kTrack{240, 240, 240};
constexpr Colour kEdge{218, 218, 218};
constexpr Colour kThumb{194, 194, 194};
constexpr Colour kThumbHeld{150, 150, 150};
constexpr Colour kArrow{96, 96, 96};
constexpr Colour kArrowIdle{190, 190, 190};  // nothing to scroll that way
constexpr Colour kBoxEdge{96, 96, 96};
constexpr Colour kCaption{30, 100, 200};  // the icon's blue
constexpr Colour kButton{225, 225, 225};
constexpr Colour kStop{196, 43, 28};       // the page's stop sign
constexpr Colour kEndLine{244, 244, 244};  // the page's bar at the end
constexpr Colour kEndLineEdge{187, 187, 187};
constexpr const char* kErrorCaption = "Ошибка";
constexpr const char* kOk = "OK";

SDL_Color Sdl(Colour c) { return SDL_Color{c.r, c.g, c.b, 255}; }

void SetColour(SDL_Renderer* renderer, Colour c) { SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255); }

// Empty and negative sizes draw nothing, so callers need not check what subtracting margins
// leaves: DrawBar's thumb on a bar 3 pixels thick comes to 3 - 4 = -1 across.
void Fill(SDL_Renderer* renderer, Colour c, const PixelRect& rect) {
  if (rect.width <= 0 || rect.height <= 0) return;
  SetColour(renderer, c);
  const SDL_Rect r{rect.x, rect.y, rect.width, rect.height};
  SDL_RenderFillRect(renderer, &r);
}

// A small triangle pointing along (dx, dy), in the middle of `box`.
void Arrow(SDL_Renderer* renderer, const PixelRect& box, int dx, int dy, Colour c) {
  const float fx = float(dx);
  const float fy = float(dy);
  const float cx = float(box.x) + float(box.width) / 2.0f;
  const float cy = float(box.y) + float(box.height) / 2.0f;
  const float s = float(std::min(box.width, box.height)) * 0.22f;
  const SDL_Color colour{c.r, c.g, c.b, 255};
  // The tip, then the two corners of the base.
  const SDL_FPoint tip{cx + fx * s, cy + fy * s};
  // Swapping fx and fy gives the sideways direction, which is right only while one of them is 0.
  // Pointing down in a box of 16, s is 3.52: the tip is 3.52 below the middle, the base 3.52 above
  // it, reaching about 4.2 to each side.
  const SDL_FPoint a{cx - fx * s + fy * s * 1.2f, cy - fy * s + fx * s * 1.2f};
  const SDL_FPoint b{cx - fx * s - fy * s * 1.2f, cy - fy * s - fx * s * 1.2f};
  const SDL_Vertex vertices[3] = {{tip, colour, {0, 0}}, {a, colour, {0, 0}}, {b, colour, {0, 0}}};
  SDL_RenderGeometry(renderer, nullptr, vertices, 3, nullptr, 0);
}

// The stop sign of an error box, as the page draws it: a red disc in `square`, a white ✖
// in it. The disc row by row, so that its edge is crisp at any size.
void StopSign(SDL_Renderer* renderer, const PixelRect& square) {
  if (square.width <= 0) return;
  const float radius = float(square.width) / 2.0f;
  const float cx = float(square.x) + radius;
  const float cy = float(square.y) + radius;
  for (int y = 0; y < square.height; ++y) {
    const float dy = float(y) + 0.5f - radius;
    const float half = std::sqrt(std::max(radius * radius - dy * dy, 0.0f));
    const int from = int(std::lround(cx - half));
    const int to = int(std::lround(cx + half));
    Fill(renderer, kStop, {from, square.y + y, to - from, 1});
  }
  // Two strokes corner to corner, each a quad of two triangles.
  const float arm = radius * 0.42f;
  const float thick = std::max(radius * 0.14f, 1.0f);
  const SDL_Color white{kPaper.r, kPaper.g, kPaper.b, 255};
  for (const float slope : {1.0f, -1.0f}) {
    // Along (1, slope) from -arm to +arm; the stroke's half-width across it.
    const float ax = arm;
    const float ay = arm * slope;
    const float nx = -slope * thick * 0.7071f;
    const float ny = thick * 0.7071f;
    const SDL_FPoint p[4] = {{cx - ax + nx, cy - ay + ny},
                             {cx + ax + nx, cy + ay + ny},
                             {cx + ax - nx, cy + ay - ny},
                             {cx - ax - nx, cy - ay - ny}};
    const SDL_Vertex vertices[4] = {
        {p[0], white, {0, 0}}, {p[1], white, {0, 0}}, {p[2], white, {0, 0}}, {p[3], white, {0, 0}}};
    const int corners[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, nullptr, vertices, 4, corners, 6);
  }
}

// The character of the view's cell `row`, `column` (from its corner); a blank past the
// text.
unsigned char CellChar(const Frame& frame, int row, int column) {
  const std::string_view text = frame.ViewRow(row);
  const int at = frame.left + column;
  return at >= 0 && at < int(text.size()) ? static_cast<unsigned char>(text[std::size_t(at)]) : ' ';
}

bool Selected(const Selection* selection, const Frame& frame, int row, int column) {
  return selection != nullptr && selection->Contains(frame.top + row, frame.left + column);
}

}  // namespace

WindowPainter::WindowPainter(SDL_Renderer* renderer, const ConsoleFont& font, KeptFrame* kept)
    : renderer_(renderer), font_(font.get()), cell_(font.Cell()), kept_(kept) {}

// Only the window's contents are taken as lost: the kept text and the glyphs stay, and the next
// Draw covers the whole view.
void WindowPainter::FrameLost() { whole_ = true; }

void WindowPainter::Take(const FrameChange& change) {
  if (pending_afresh_ || change.afresh) {
    pending_afresh_ = true;
    return;
  }
  const bool pending = pending_shift_ != 0 || !pending_rows_.empty();
  std::vector<bool> rows = change.view_rows;
  if (pending) {
    // Row i of the newest view is row i + shift of the one before, which is new where
    // it was new there.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::int64_t before = std::int64_t(i) + change.view_shift;
      if (before < 0 || before >= std::int64_t(pending_rows_.size()) || pending_rows_[std::size_t(before)])
        rows[i] = true;
    }
  }
  pending_shift_ += change.view_shift;
  pending_rows_ = std::move(rows);
}

void WindowPainter::Prepare(const Frame& frame, const WindowLayout& layout) { UpdateText(frame, layout); }

// The textures belong to the renderer, so the painter has to go before the renderer is destroyed.
WindowPainter::~WindowPainter() { Forget(); }

void WindowPainter::Forget() {
  for (SDL_Texture*& texture : glyphs_) {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    texture = nullptr;
  }
  for (SDL_Surface*& white : whites_) {
    SDL_FreeSurface(white);
    white = nullptr;
  }
  tried_.fill(false);
  blends_.fill(false);
  next_ahead_ = 0;
  DropTextTextures();
  no_text_texture_ = false;
  whole_ = true;
}

void WindowPainter::TakeTextTexture(WindowPainter& other) {
  if (other.text_ == nullptr || other.renderer_ != renderer_) return;
  DropTextTextures();
  text_ = other.text_;
  other.text_ = nullptr;
  other.bands_.clear();
}

void WindowPainter::DropTextTextures() {
  if (text_ != nullptr) SDL_DestroyTexture(text_);
  text_ = nullptr;
  // These strings describe pixels that are gone. With none left, UpdateText finds the wrong number
  // of bands and draws them all.
  bands_.clear();
}

Uint32 WindowPainter::TextFormat() const {
  // The window's own format where the renderer takes it, so that the copy into the
  // window is a plain one and blending onto the texture is blending onto the window.
  if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) {
    const Uint32 own = SDL_GetWindowPixelFormat(window);
    if (own != SDL_PIXELFORMAT_UNKNOWN && !SDL_ISPIXELFORMAT_ALPHA(own)) return own;
  }
  return SDL_PIXELFORMAT_RGB888;
}

bool WindowPainter::MakeTextTexture(int width, int height) {
  DropTextTextures();
  text_ = SDL_CreateTexture(renderer_, TextFormat(), SDL_TEXTUREACCESS_TARGET, width, height);
  if (text_ == nullptr) return false;
  SDL_SetTextureBlendMode(text_, SDL_BLENDMODE_NONE);
  return true;
}

int WindowPainter::Bands(const WindowLayout& layout) const {
  // Whole cells and the one the view's edge cuts through.
  const int high = layout.view.y + layout.view.height - layout.text.y;
  // Rounded up: 193 pixels in cells 16 high give 13 bands, the last of them showing one line of
  // pixels.
  return std::max(0, (high + layout.cell.height - 1) / layout.cell.height);
}

int WindowPainter::SlotY(const WindowLayout& layout, int band) const {
  const int bands = int(bands_.size());
  // With 12 bands and first_slot_ at 3, band 0 lies in slot 3 and band 9 in slot 0. bands_ must
  // not be empty here, or the remainder divides by zero.
  return (first_slot_ + band) % bands * layout.cell.height;
}

std::string_view WindowPainter::BandCells(const Frame& frame, const WindowLayout& layout, int band) const {
  const std::string_view text = frame.ViewRow(band);
  if (frame.left >= int(text.size())) return {};
  const int wide = layout.view.x + layout.view.width - layout.text.x;
  const int columns = std::max((wide + layout.cell.width - 1) / layout.cell.width, 0);
  return text.substr(std::size_t(frame.left), std::size_t(columns));
}

void WindowPainter::DrawBand(const Frame& frame, const WindowLayout& layout, int band) {
  const int y = SlotY(layout, band);
  const SDL_Rect rect{0, y, layout.view.width, layout.cell.height};
  SDL_RenderSetClipRect(renderer_, &rect);
  Fill(renderer_, kPaper, {rect.x, rect.y, rect.w, rect.h});
  // The band's cells at its slot: the view's corner moved to where the band's top lands.
  const SDL_Point origin{layout.view.x, layout.text.y + band * layout.cell.height - y};
  const std::string_view cells = BandCells(frame, layout, band);
  bool later = false;
  for (int c = 0; c < int(cells.size()); ++c) {
    later |= DrawCell(layout, band, c, static_cast<unsigned char>(cells[std::size_t(c)]), false,
                      Pass::kOpaque, origin);
  }
  for (int c = 0; later && c < int(cells.size()); ++c) {
    DrawCell(layout, band, c, static_cast<unsigned char>(cells[std::size_t(c)]), false, Pass::kBlended,
             origin);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

bool WindowPainter::UpdateText(const Frame& frame, const WindowLayout& layout) {
  const PixelRect& view = layout.view;
  const int bands = Bands(layout);
  if (no_text_texture_ || view.width <= 0 || view.height <= 0 || bands == 0) return false;
  int width = 0;
  int height = 0;
  if (text_ != nullptr) SDL_QueryTexture(text_, nullptr, nullptr, &width, &height);
  const int high = bands * layout.cell.height;
  // One a little larger than needed serves (one made for another font in the window).
  const bool fits = text_ != nullptr && width >= view.width && height >= high &&
                    std::int64_t(width) * height <= std::int64_t(view.width) * high * 5 / 4;
  if (!fits) {
    if (!MakeTextTexture(view.width, high)) {
      no_text_texture_ = true;
      return false;
    }
  }
  const bool changed = pending_afresh_ || pending_shift_ != 0 ||
                       std::find(pending_rows_.begin(), pending_rows_.end(), true) != pending_rows_.end();
  // Another size, zoom or column, or a frame that keeps nothing: everything is drawn again.
  if (pending_afresh_ || view != drawn_view_ || layout.text != drawn_text_ || layout.cell != drawn_cell_ ||
      frame.left != drawn_left_ || int(bands_.size()) != bands) {
    bands_.assign(std::size_t(bands), false);
    first_slot_ = 0;
    whole_ = true;
  } else if (changed) {
    // Row i of the view shows what row i + shift showed: the bands turn round the ring,
    // and only those that come in new, or that the frame says are new, are drawn.
    const int by = pending_shift_;
    if (by != 0 && std::abs(by) < bands) {
      if (by > 0) {
        std::rotate(bands_.begin(), bands_.begin() + by, bands_.end());
        std::fill(bands_.end() - by, bands_.end(), false);
      } else {
        std::rotate(bands_.begin(), bands_.end() + by, bands_.end());
        std::fill(bands_.begin(), bands_.begin() - by, false);
      }
      first_slot_ = ((first_slot_ + by) % bands + bands) % bands;
      // The window moves what it shows with them, where it keeps the last frame.
      if (kept_ != nullptr && !whole_) {
        window_shift_ += by;
      } else {
        whole_ = true;
      }
    } else if (by != 0) {
      bands_.assign(std::size_t(bands), false);
      whole_ = true;
    }
    for (int band = 0; band < bands; ++band) {
      // The band the view's edge cuts through is past the frame's rows: drawn again with
      // any change.
      if (band >= int(pending_rows_.size()) || pending_rows_[std::size_t(band)])
        bands_[std::size_t(band)] = false;
    }
  }
  pending_afresh_ = false;
  pending_shift_ = 0;
  pending_rows_.clear();
  changed_.assign(std::size_t(bands), false);
  SDL_SetRenderTarget(renderer_, text_);
  for (int band = 0; band < bands; ++band) {
    if (bands_[std::size_t(band)]) continue;
    bands_[std::size_t(band)] = true;
    DrawBand(frame, layout, band);
    changed_[std::size_t(band)] = true;
  }
  SDL_SetRenderTarget(renderer_, nullptr);
  drawn_view_ = view;
  drawn_text_ = layout.text;
  drawn_cell_ = layout.cell;
  drawn_left_ = frame.left;
  return true;
}

void WindowPainter::CopyText(const WindowLayout& layout, const PixelRect& part) {
  const PixelRect& view = layout.view;
  // The copies below are laid out for the whole ring, and the clip cuts them down to `part`. It
  // also trims the last band where the view's edge runs through it.
  const SDL_Rect clip{part.x, part.y, part.width, part.height};
  SDL_RenderSetClipRect(renderer_, &clip);
  // The margin above the first band, then the ring from its first slot: two copies.
  Fill(renderer_, kPaper, {view.x, view.y, view.width, layout.text.y - view.y});
  const int bands = int(bands_.size());
  const int high = layout.cell.height;
  // With 12 bands and first_slot_ at 3, slots 3 to 11 go to the upper nine bands and slots 0 to 2
  // to the three below them.
  const int split = bands - first_slot_;
  const SDL_Rect from_first{0, first_slot_ * high, view.width, split * high};
  const SDL_Rect to_first{view.x, layout.text.y, view.width, split * high};
  SDL_RenderCopy(renderer_, text_, &from_first, &to_first);
  if (first_slot_ > 0) {
    const SDL_Rect from_rest{0, 0, view.width, first_slot_ * high};
    const SDL_Rect to_rest{view.x, layout.text.y + split * high, view.width, first_slot_ * high};
    SDL_RenderCopy(renderer_, text_, &from_rest, &to_rest);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

SDL_Texture* WindowPainter::Glyph(unsigned char c, bool inverted, bool* opaque) {
  if (!tried_[c]) MakeGlyph(c);
  if (inverted && whites_[c] != nullptr) MakeInverted(c);
  if (opaque != nullptr) *opaque = !blends_[c];
  return glyphs_[c + (inverted ? 256u : 0u)];
}

bool WindowPainter::MakeNextGlyph() {
  // Every character in ink first, then in paper.
  while (next_ahead_ < 256 && tried_[std::size_t(next_ahead_)]) ++next_ahead_;
  while (next_ahead_ >= 256 && next_ahead_ < 512 && whites_[std::size_t(next_ahead_ - 256)] == nullptr)
    ++next_ahead_;
  if (next_ahead_ == 512) return false;
  const int c = next_ahead_++;
  if (c < 256) {
    MakeGlyph(static_cast<unsigned char>(c));
  } else {
    MakeInverted(static_cast<unsigned char>(c - 256));
  }
  return true;
}

void WindowPainter::MakeInverted(unsigned char c) {
  glyphs_[c + 256u] = OpaqueGlyph(whites_[c], Sdl(kInk), Sdl(kPaper));
  SDL_FreeSurface(whites_[c]);
  whites_[c] = nullptr;
}

namespace {

// Whether any of the character's ink lies outside a cell at its corner.
bool InkWithin(SDL_Surface* surface, PixelSize cell) {
  if (surface->format->BytesPerPixel != 4 || surface->format->Amask == 0) return false;
  if (SDL_LockSurface(surface) != 0) return false;
  bool within = true;
  for (int y = 0; y < surface->h && within; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                      std::size_t(y) * std::size_t(surface->pitch));
    for (int x = y < cell.height ? cell.width : 0; x < surface->w; ++x) {
      if ((row[x] & surface->format->Amask) != 0) {
        within = false;
        break;
      }
    }
  }
  SDL_UnlockSurface(surface);
  return within;
}

}  // namespace

void WindowPainter::MakeGlyph(unsigned char c) {
  tried_[c] = true;
  const auto cp = Cp1251ToUnicode(c);
  if (!cp || *cp <= ' ') return;
  // Rendered once, in paper's white: the ink's copy takes its colour from a modulation.
  SDL_Surface* white = TTF_RenderGlyph32_Blended(font_, Uint32{*cp}, SDL_Color{255, 255, 255, 255});
  if (white == nullptr) return;
  if (InkWithin(white, cell_)) {
    // The copy in paper, for a selected cell, from the same rendering once one is drawn
    // (or ahead): a first frame has none.
    glyphs_[c] = OpaqueGlyph(white, Sdl(kPaper), Sdl(kInk));
    whites_[c] = white;
    return;
  }
  // Its ink reaches into the next cell: drawn blended, after its row's other cells.
  blends_[c] = true;
  glyphs_[c + 256u] = SDL_CreateTextureFromSurface(renderer_, white);
  SDL_FreeSurface(white);
  SDL_Surface* ink = TTF_RenderGlyph32_Blended(font_, Uint32{*cp}, SDL_Color{kInk.r, kInk.g, kInk.b, 255});
  if (ink != nullptr) glyphs_[c] = SDL_CreateTextureFromSurface(renderer_, ink);
  SDL_FreeSurface(ink);
}

SDL_Texture* WindowPainter::OpaqueGlyph(SDL_Surface* white, SDL_Color paper, SDL_Color ink) {
  // In the text texture's format, so that the copy is a plain one.
  const Uint32 format = TextFormat();
  SDL_Surface* cell = SDL_CreateRGBSurfaceWithFormat(0, cell_.width, cell_.height, 32, format);
  if (cell == nullptr) return nullptr;
  SDL_FillRect(cell, nullptr, SDL_MapRGB(cell->format, paper.r, paper.g, paper.b));
  SDL_SetSurfaceColorMod(white, ink.r, ink.g, ink.b);
  SDL_SetSurfaceBlendMode(white, SDL_BLENDMODE_BLEND);
  SDL_BlitSurface(white, nullptr, cell, nullptr);
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, cell_.width, cell_.height);
  if (texture != nullptr) {
    SDL_UpdateTexture(texture, nullptr, cell->pixels, cell->pitch);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  }
  SDL_FreeSurface(cell);
  return texture;
}

void WindowPainter::DrawText(const Frame& frame, const WindowLayout& layout, const PaintState& state) {
  const PixelRect& view = layout.view;
  if (view.width <= 0 || view.height <= 0) return;
  const SDL_Rect clip{view.x, view.y, view.width, view.height};
  SDL_RenderSetClipRect(renderer_, &clip);
  const PixelSize cell = layout.cell;
  // Whole cells and the one the edge cuts through.
  const int high = view.y + view.height - layout.text.y;
  const int wide = view.x + view.width - layout.text.x;
  const int rows = (high + cell.height - 1) / cell.height;
  const int columns = (wide + cell.width - 1) / cell.width;
  for (int r = 0; r < rows; ++r) {
    bool later = false;
    for (int c = 0; c < columns; ++c) {
      later |= DrawCell(layout, r, c, CellChar(frame, r, c), Selected(state.selection, frame, r, c),
                        Pass::kOpaque);
    }
    for (int c = 0; later && c < columns; ++c) {
      DrawCell(layout, r, c, CellChar(frame, r, c), Selected(state.selection, frame, r, c), Pass::kBlended);
    }
  }
  if (state.caret) DrawCaret(frame, layout, state.selection);
  SDL_RenderSetClipRect(renderer_, nullptr);
}

// The character of a cell of the view, `row` and `column` counted from its corner.
bool WindowPainter::DrawCell(const WindowLayout& layout, int row, int column, unsigned char c, bool inverted,
                             Pass pass, SDL_Point origin) {
  const int x = layout.text.x - origin.x + column * layout.cell.width;
  const int y = layout.text.y - origin.y + row * layout.cell.height;
  bool opaque = true;
  SDL_Texture* glyph = Glyph(c, inverted, &opaque);
  if (pass != Pass::kBlended && inverted && (glyph == nullptr || !opaque))
    Fill(renderer_, kInk, {x, y, layout.cell.width, layout.cell.height});
  if (glyph == nullptr) return false;
  if (pass == Pass::kOpaque && !opaque) return true;
  if (pass == Pass::kBlended && opaque) return false;
  int w = 0;
  int h = 0;
  SDL_QueryTexture(glyph, nullptr, nullptr, &w, &h);
  const SDL_Rect to{x, y, w, h};
  SDL_RenderCopy(renderer_, glyph, nullptr, &to);
  return false;
}

void WindowPainter::DrawString(const std::string& utf8, int x, int y, const PixelRect& clip, bool inverted) {
  const Colour ink = inverted ? kPaper : kInk;
  // Nothing is kept between calls: the surface and the texture made here are freed before the
  // return, the surface also when no texture could be made.
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font_, utf8.c_str(), SDL_Color{ink.r, ink.g, ink.b, 255});
  if (surface == nullptr) return;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  if (texture != nullptr) {
    const SDL_Rect to{x, y, surface->w, surface->h};
    const SDL_Rect within{clip.x, clip.y, clip.width, clip.height};
    SDL_RenderSetClipRect(renderer_, &within);
    SDL_RenderCopy(renderer_, texture, nullptr, &to);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_DestroyTexture(texture);
  }
  SDL_FreeSurface(surface);
}

void WindowPainter::DrawErrorBox(const WindowLayout& layout, const std::string& message) {
  const ErrorBoxRects box = LayOutErrorBox(layout, int(message.size()));
  const PixelRect& b = box.box;
  Fill(renderer_, kBoxEdge, {b.x - 1, b.y - 1, b.width + 2, b.height + 2});
  Fill(renderer_, kPaper, b);
  Fill(renderer_, kCaption, box.caption);
  const int pad = layout.cell.width;
  const int caption_y = box.caption.y + (box.caption.height - layout.cell.height) / 2;
  DrawString(kErrorCaption, box.caption.x + pad, caption_y, box.caption, true);
  StopSign(renderer_, box.icon);
  DrawString(message, box.message.x, box.message.y, box.message, false);
  const PixelRect& ok = box.button;
  Fill(renderer_, kBoxEdge, {ok.x - 1, ok.y - 1, ok.width + 2, ok.height + 2});
  Fill(renderer_, kButton, ok);
  int w = 0;
  TTF_SizeUTF8(font_, kOk, &w, nullptr);
  DrawString(kOk, ok.x + (ok.width - w) / 2, ok.y + (ok.height - layout.cell.height) / 2, ok, false);
}

// An underline of a quarter of the cell, as a console's caret is.
void WindowPainter::DrawCaret(const Frame& frame, const WindowLayout& layout, const Selection* selection) {
  const PixelSize cell = layout.cell;
  const int r = frame.cursor_row - frame.top;
  const int c = frame.cursor_column - frame.left;
  const int height = std::max(2, cell.height / 4);
  // In paper on a selected cell, which is ink.
  const bool selected = Selected(selection, frame, r, c);
  const int x = layout.text.x + c * cell.width;
  const int y = layout.text.y + (r + 1) * cell.height - height;
  Fill(renderer_, selected ? kPaper : kInk, {x, y, cell.width, height});
}

PixelRect WindowPainter::DrawCursorCell(const Frame& frame, const WindowLayout& layout,
                                        const PaintState& state) {
  const int r = frame.cursor_row - frame.top;
  const int c = frame.cursor_column - frame.left;
  const PixelSize cell = layout.cell;
  PixelRect rect{layout.text.x + c * cell.width, layout.text.y + r * cell.height, cell.width, cell.height};
  // Within the view only: the cell may be cut by its edge, or out of it.
  const int right = std::min(rect.x + rect.width, layout.view.x + layout.view.width);
  const int bottom = std::min(rect.y + rect.height, layout.view.y + layout.view.height);
  rect.x = std::max(rect.x, layout.view.x);
  rect.y = std::max(rect.y, layout.view.y);
  rect.width = right - rect.x;
  rect.height = bottom - rect.y;
  if (r < 0 || c < 0 || rect.width <= 0 || rect.height <= 0) return {};
  const SDL_Rect clip{rect.x, rect.y, rect.width, rect.height};
  SDL_RenderSetClipRect(renderer_, &clip);
  const bool selected = Selected(state.selection, frame, r, c);
  if (text_ != nullptr && !bands_.empty()) {
    // The cell as the last frame copied it, neighbours' overhang and all.
    const int band_top = layout.text.y + r * cell.height;
    const SDL_Rect from{rect.x - layout.view.x, SlotY(layout, r) + rect.y - band_top, rect.width,
                        rect.height};
    SDL_RenderCopy(renderer_, text_, &from, &clip);
    if (selected) DrawCell(layout, r, c, CellChar(frame, r, c), true, Pass::kBoth);
  } else {
    Fill(renderer_, kPaper, rect);
    DrawCell(layout, r, c, CellChar(frame, r, c), selected, Pass::kBoth);
  }
  if (state.caret) DrawCaret(frame, layout, state.selection);
  SDL_RenderSetClipRect(renderer_, nullptr);
  overlaid_.push_back(r);
  return rect;
}

void WindowPainter::DrawBar(const BarLayout& bar, int total, int visible, int position, bool held) {
  Fill(renderer_, kTrack, bar.rect);
  // A line between the bar and the text.
  if (bar.vertical) {
    Fill(renderer_, kEdge, {bar.rect.x, bar.rect.y, 1, bar.rect.height});
  } else {
    Fill(renderer_, kEdge, {bar.rect.x, bar.rect.y, bar.rect.width, 1});
  }
  // A bar 16 pixels thick gets a margin of 3, which leaves the thumb 10 across.
  const int margin = std::max(2, bar.Thickness() / 5);
  const Thumb thumb = ThumbOf(bar, total, visible, position);
  const int start = bar.TrackStart() + thumb.start;
  if (bar.vertical) {
    Fill(renderer_, held ? kThumbHeld : kThumb,
         {bar.rect.x + margin, bar.rect.y + start, bar.rect.width - 2 * margin, thumb.length});
  } else {
    Fill(renderer_, held ? kThumbHeld : kThumb,
         {bar.rect.x + start, bar.rect.y + margin, thumb.length, bar.rect.height - 2 * margin});
  }
  if (bar.arrow == 0) return;
  const int range = total - visible;
  const Colour back = position > 0 ? kArrow : kArrowIdle;
  const Colour forward = position < range ? kArrow : kArrowIdle;
  if (bar.vertical) {
    Arrow(renderer_, {bar.rect.x, bar.rect.y, bar.rect.width, bar.arrow}, 0, -1, back);
    Arrow(renderer_, {bar.rect.x, bar.rect.y + bar.Length() - bar.arrow, bar.rect.width, bar.arrow}, 0, 1,
          forward);
  } else {
    Arrow(renderer_, {bar.rect.x, bar.rect.y, bar.arrow, bar.rect.height}, -1, 0, back);
    Arrow(renderer_, {bar.rect.x + bar.Length() - bar.arrow, bar.rect.y, bar.arrow, bar.rect.height}, 1, 0,
          forward);
  }
}

void WindowPainter::DrawOverText(const Frame& frame, const WindowLayout& layout, const PaintState& state) {
  const PixelRect& view = layout.view;
  const SDL_Rect clip{view.x, view.y, view.width, view.height};
  SDL_RenderSetClipRect(renderer_, &clip);
  if (state.selection != nullptr) {
    // Only the selected cells, drawn again in paper on ink.
    const int first = std::max(state.selection->First().row - frame.top, 0);
    const int last = std::min(state.selection->Last().row - frame.top, int(bands_.size()) - 1);
    for (int r = first; r <= last; ++r) {
      overlaid_.push_back(r);
      // Every cell the view shows, blanks past the row's text too.
      const int wide = view.x + view.width - layout.text.x;
      const int columns = (wide + layout.cell.width - 1) / layout.cell.width;
      bool later = false;
      for (int c = 0; c < columns; ++c) {
        if (Selected(state.selection, frame, r, c))
          later |= DrawCell(layout, r, c, CellChar(frame, r, c), true, Pass::kOpaque);
      }
      for (int c = 0; later && c < columns; ++c) {
        if (Selected(state.selection, frame, r, c))
          DrawCell(layout, r, c, CellChar(frame, r, c), true, Pass::kBlended);
      }
    }
  }
  if (state.caret) {
    DrawCaret(frame, layout, state.selection);
    overlaid_.push_back(frame.cursor_row - frame.top);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void WindowPainter::Draw(const Frame& frame, const WindowLayout& layout, const PaintState& state) {
  if (!UpdateText(frame, layout)) {
    DrawAfresh(frame, layout, state);
    return;
  }
  // The text, the bars and their corner cover the layout's whole size: only a drawable
  // larger than that (not laid out for yet) needs clearing first.
  const PixelRect& view = layout.view;
  int output_wide = 0;
  int output_high = 0;
  SDL_GetRendererOutputSize(renderer_, &output_wide, &output_high);
  const int bottom =
      std::max(layout.corner.y + layout.corner.height, layout.end_line.y + layout.end_line.height);
  if (output_wide > layout.corner.x + layout.corner.width || output_high > bottom) {
    SetColour(renderer_, kPaper);
    SDL_RenderClear(renderer_);
    whole_ = true;
  }
  const int bands = int(bands_.size());
  // The bands to copy from the text: those drawn again, those the last frame drew over
  // (caret, selection) where they are now, and those this frame draws over.
  std::vector<bool> copy = changed_;
  const auto mark = [&copy, bands](int band) {
    if (band >= 0 && band < bands) copy[std::size_t(band)] = true;
  };
  for (const int band : overlaid_) mark(band - window_shift_);
  if (state.selection != nullptr) {
    const int last = std::min(state.selection->Last().row - frame.top, bands - 1);
    for (int r = std::max(state.selection->First().row - frame.top, 0); r <= last; ++r) mark(r);
  }
  if (state.caret) mark(frame.cursor_row - frame.top);
  // Where the window keeps the last frame, it moves the text as the view moved, and only
  // what is copied is shown; otherwise all the text is copied, and the frame shown whole.
  bool whole = kept_ == nullptr || whole_ || state.error != nullptr;
  if (!whole && window_shift_ != 0) {
    const int dy = window_shift_ * layout.cell.height;
    whole = !kept_->Scroll({view.x, layout.text.y, view.width, view.y + view.height - layout.text.y}, dy);
  }
  window_shift_ = 0;
  if (whole) {
    CopyText(layout, view);
  } else {
    for (int band = 0; band < bands; ++band) {
      if (copy[std::size_t(band)]) CopyText(layout, BandRect(layout, band));
    }
  }
  whole_ = false;
  overlaid_.clear();
  DrawOverText(frame, layout, state);
  Edges edges{frame.vertical,
              frame.horizontal,
              state.vertical_drag,
              state.horizontal_drag,
              std::string(state.end_line),
              layout.vertical.rect,
              layout.horizontal.rect,
              layout.corner,
              layout.end_line};
  const bool edges_changed = whole || edges != edges_;
  if (edges_changed) DrawFrame(frame, layout, state);
  edges_ = std::move(edges);
  if (state.error != nullptr) {
    DrawErrorBox(layout, *state.error);
    whole_ = true;  // the box stands over the text
  }
  Show(layout, whole, copy, edges_changed);
}

void WindowPainter::ShowWhole() {
  if (kept_ == nullptr) {
    SDL_RenderPresent(renderer_);
    return;
  }
  int wide = 0;
  int high = 0;
  SDL_GetRendererOutputSize(renderer_, &wide, &high);
  kept_->Show({{0, 0, wide, high}});
}

void WindowPainter::Show(const WindowLayout& layout, bool whole, const std::vector<bool>& bands, bool edges) {
  if (kept_ == nullptr || whole) {
    ShowWhole();
    return;
  }
  std::vector<PixelRect> parts;
  for (int band = 0; band < int(bands.size());) {
    if (!bands[std::size_t(band)]) {
      ++band;
      continue;
    }
    // A run of bands, one part.
    const PixelRect first = BandRect(layout, band);
    while (band < int(bands.size()) && bands[std::size_t(band)]) ++band;
    const PixelRect last = BandRect(layout, band - 1);
    parts.push_back({first.x, first.y, first.width, last.y + last.height - first.y});
  }
  for (const PixelRect& part :
       {layout.vertical.rect, layout.horizontal.rect, layout.corner, layout.end_line}) {
    if (edges && part.width > 0 && part.height > 0) parts.push_back(part);
  }
  if (!parts.empty()) kept_->Show(parts);
}

void WindowPainter::DrawFrame(const Frame& frame, const WindowLayout& layout, const PaintState& state) {
  const ScrollRange& rows = frame.vertical;
  const ScrollRange& columns = frame.horizontal;
  DrawBar(layout.vertical, rows.total, rows.shown, rows.position, state.vertical_drag);
  DrawBar(layout.horizontal, columns.total, columns.shown, columns.position, state.horizontal_drag);
  Fill(renderer_, kTrack, layout.corner);
  if (layout.end_line.height > 0) DrawEndLine(layout, state.end_line);
}

// As the page's bar at the end: a line of paper a little grey, a rule above it, the words
// a cell from the left in the console's font.
void WindowPainter::DrawEndLine(const WindowLayout& layout, std::string_view words) {
  const PixelRect& line = layout.end_line;
  Fill(renderer_, kEndLine, line);
  Fill(renderer_, kEndLineEdge, {line.x, line.y, line.width, 1});
  if (words.empty()) return;
  const int y = line.y + (line.height - layout.cell.height + 1) / 2;
  DrawString(std::string(words), line.x + layout.cell.width, y, line, false);
}

PixelRect WindowPainter::BandRect(const WindowLayout& layout, int band) const {
  const PixelRect& view = layout.view;
  const int y = layout.text.y + band * layout.cell.height;
  // Only the last band can be cut: in a view 205 high with the text at 8 and cells of 16, band 12
  // starts at 200 and is 5 high.
  const int bottom = std::min(y + layout.cell.height, view.y + view.height);
  return {view.x, y, view.width, std::max(bottom - y, 0)};
}

void WindowPainter::DrawAfresh(const Frame& frame, const WindowLayout& layout, const PaintState& state) {
  whole_ = true;  // what the window shows is not the kept text's
  SetColour(renderer_, kPaper);
  SDL_RenderClear(renderer_);
  DrawText(frame, layout, state);
  DrawFrame(frame, layout, state);
  if (state.error != nullptr) DrawErrorBox(layout, *state.error);
  ShowWhole();
}

}  // namespace kvarbunya
