// The painter keeps the view's text between frames and draws only what changed: every
// frame it shows must be, pixel for pixel, the frame drawn afresh from the same buffer.
// Both are drawn by SDL's software renderer into surfaces of their own; no window. A
// window that keeps its pixels is a surface of its own that only what the painter shows
// is copied into, and that moves its pixels when asked, as the X server does.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/console_window.h"
#include "console/cp1251.h"
#include "console/runtime_error.h"
#include "console/story_text.h"
#include "hosts/window/font.h"
#include "hosts/window/layout.h"
#include "hosts/window/painter.h"
#include "hosts/window/selection.h"
#include "scenes/scenes.h"
#include "shell/program.h"
#include "tests/support/scene_test.h"

namespace kvarbunya {
namespace {

constexpr int kBar = 16;

// How the window keeps its frame: not at all (every frame drawn whole), its pixels
// shown part by part, and those moved by the window itself too.
enum class Keeps { kNothing, kPixels, kPixelsMoved };

// A window's pixels: what is shown is copied from the renderer's surface.
class Screen final : public KeptFrame {
 public:
  Screen(SDL_Surface* drawn, SDL_Renderer* renderer, bool moves)
      : drawn_(drawn),
        renderer_(renderer),
        pixels_(SDL_CreateRGBSurfaceWithFormat(0, drawn->w, drawn->h, 32, SDL_PIXELFORMAT_RGB888)),
        moves_(moves) {
    SDL_FillRect(pixels_, nullptr, SDL_MapRGB(pixels_->format, 90, 0, 90));  // nothing shown yet
  }
  ~Screen() override { SDL_FreeSurface(pixels_); }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  SDL_Surface* Pixels() const { return pixels_; }
  void Show(const std::vector<PixelRect>& parts) override {
    SDL_RenderFlush(renderer_);
    for (const PixelRect& part : parts) {
      SDL_Rect rect{part.x, part.y, part.width, part.height};
      SDL_Rect to = rect;
      SDL_BlitSurface(drawn_, &rect, pixels_, &to);
    }
  }
  bool Scroll(const PixelRect& area, int dy) override {
    if (!moves_) return false;
    const int high = area.height - std::abs(dy);
    for (int i = 0; i < high; ++i) {
      // Upward from the top, downward from the bottom, so that no row is read overwritten.
      const int row = dy > 0 ? i : high - 1 - i;
      const int from = dy > 0 ? area.y + dy + row : area.y + row;
      const int to = dy > 0 ? area.y + row : area.y - dy + row;
      auto* base = static_cast<Uint8*>(pixels_->pixels);
      std::memmove(base + std::size_t(to) * std::size_t(pixels_->pitch) + std::size_t(area.x) * 4,
                   base + std::size_t(from) * std::size_t(pixels_->pitch) + std::size_t(area.x) * 4,
                   std::size_t(area.width) * 4);
    }
    return true;
  }

 private:
  SDL_Surface* drawn_;
  SDL_Renderer* renderer_;
  SDL_Surface* pixels_;
  bool moves_;
};

// A drawing surface with its own renderer and painter, and the window's pixels where
// the window keeps them.
struct Canvas {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Screen> screen;
  std::unique_ptr<WindowPainter> painter;

  Canvas(PixelSize size, const ConsoleFont& font, Keeps keeps = Keeps::kNothing) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_RGB888);
    if (surface != nullptr) renderer = SDL_CreateSoftwareRenderer(surface);
    if (renderer == nullptr) return;
    if (keeps != Keeps::kNothing)
      screen = std::make_unique<Screen>(surface, renderer, keeps == Keeps::kPixelsMoved);
    NewPainter(font);
  }
  ~Canvas() {
    painter.reset();
    screen.reset();
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (surface != nullptr) SDL_FreeSurface(surface);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // A painter for `font`, taking the last one's texture of the text, as the window's does.
  void NewPainter(const ConsoleFont& font) {
    auto next = std::make_unique<WindowPainter>(renderer, font, screen.get());
    if (painter) next->TakeTextTexture(*painter);
    painter = std::move(next);
  }
  // What the window shows.
  SDL_Surface* Shown() const { return screen != nullptr ? screen->Pixels() : surface; }
};

// Where two frames first differ, or "" where they are the same.
std::string FirstDifference(const SDL_Surface* a, const SDL_Surface* b) {
  for (int y = 0; y < a->h; ++y) {
    const auto* row_a = static_cast<const Uint32*>(a->pixels) + std::size_t(y) * std::size_t(a->pitch / 4);
    const auto* row_b = static_cast<const Uint32*>(b->pixels) + std::size_t(y) * std::size_t(b->pitch / 4);
    if (std::memcmp(row_a, row_b, std::size_t(a->w) * 4) == 0) continue;
    for (int x = 0; x < a->w; ++x) {
      if (row_a[x] != row_b[x]) return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  }
  return "";
}

// A console whose every wait is painted twice, by the painter that keeps its text and
// by a fresh one, and compared; the waits are answered from a script. The first frame
// is painted as the window paints its first: afresh, then the text made for later.
class ComparingHost final : public ConsoleHost {
 public:
  ComparingHost(PixelSize size, const ConsoleFont& font, Keeps keeps)
      : layout_(LayOutWindow(size, font.Cell(), kBar)), kept_(size, font, keeps), font_(&font), size_(size) {}

  bool Ready() const { return kept_.painter != nullptr; }
  void Script(std::deque<HostEvent> events) { script_ = std::move(events); }
  // An event delivered next, before the rest of the script.
  void Insert(HostEvent event) { script_.push_front(event); }
  void Select(std::optional<Selection> selection) { selection_ = selection; }
  void Caret(bool shown) { caret_ = shown; }
  void LoseTextures() { kept_.painter->Forget(); }
  // The window made smaller or larger than the surface's size, as on a resize: the view
  // is told its new size with the next key.
  void Resize(PixelSize size, PixelSize cell) {
    layout_ = LayOutWindow(size, cell, kBar);
    kept_.painter->FrameLost();
  }
  HostEvent SizeEvent() const { return HostEvent::Resize(layout_.view_rows, layout_.view_columns); }
  // Another size of font, as the zoom makes: a new painter over the frame kept.
  void Zoom(const ConsoleFont& font) {
    font_ = &font;
    layout_ = LayOutWindow(size_, font.Cell(), kBar);
    kept_.NewPainter(font);
  }
  // Runs `hook` just before the `n`th event of the script (from 0) is delivered.
  void Before(std::size_t n, std::function<void()> hook) { hooks_[n] = std::move(hook); }
  int Frames() const { return frames_; }

  void LineWritten(const StoryLine&) override {}
  void Present(const Frame& frame, const FrameChange& change) override {
    frame_ = &frame;
    kept_.painter->Take(change);
  }
  std::optional<HostEvent> PollEvent() override {
    if (told_size_) return std::nullopt;
    told_size_ = true;
    return HostEvent::Resize(layout_.view_rows, layout_.view_columns);
  }
  HostEvent WaitEvent(WaitKind) override {
    Compare();
    if (const auto hook = hooks_.find(delivered_); hook != hooks_.end()) hook->second();
    ++delivered_;
    if (script_.empty()) return HostEvent::Close();
    const HostEvent event = script_.front();
    script_.pop_front();
    return event;
  }
  void ReportError(const RunTimeError&) override {}

  void Compare() {
    PaintState state;
    state.caret = caret_;
    state.selection = selection_ ? &*selection_ : nullptr;
    if (frames_ == 0) {
      kept_.painter->DrawAfresh(*frame_, layout_, state);
      kept_.painter->Prepare(*frame_, layout_);
    } else {
      kept_.painter->Draw(*frame_, layout_, state);
    }
    Canvas fresh(size_, *font_);
    ASSERT_NE(fresh.painter, nullptr);
    fresh.painter->DrawAfresh(*frame_, layout_, state);
    ++frames_;
    EXPECT_EQ(FirstDifference(kept_.Shown(), fresh.surface), "")
        << "frame " << frames_ << ", view at row " << frame_->top << ", column " << frame_->left
        << (frame_->flowed ? ", flowed" : "");
  }

 private:
  WindowLayout layout_;
  Canvas kept_;
  const Frame* frame_ = nullptr;
  const ConsoleFont* font_;
  PixelSize size_;
  bool told_size_ = false;
  std::deque<HostEvent> script_;
  std::map<std::size_t, std::function<void()>> hooks_;
  std::size_t delivered_ = 0;
  std::optional<Selection> selection_;
  bool caret_ = true;
  int frames_ = 0;
};

class WindowPainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    const auto file = FindConsoleFont();
    ASSERT_TRUE(file) << "no monospace font with Cyrillic";
    font_ = ConsoleFont::Open(*file, 15);
    ASSERT_NE(font_, nullptr);
  }
  void TearDown() override {
    font_.reset();
    TTF_Quit();
    SDL_Quit();
    FcFini();  // fontconfig's caches, loaded to find the font, as the window lets them go
  }

  std::unique_ptr<ConsoleFont> font_;
};

std::string Line(int n) {
  // Letters of both alphabets, in CP1251, and a number that makes each line differ.
  return "Line " + std::to_string(n) + ": \xCA\xE2\xE0\xF0\xE1\xF3\xED\xFF, gjqy |_| " +
         std::string(std::size_t(n % 60), '#');
}

// Sizes where the view shows the whole buffer with room to spare, and where its edges
// cut through a row and a column; a window that keeps the last frame's pixels (where
// only what changed is copied in and shown), one that moves them too as the view
// scrolls, and one that keeps nothing.
TEST_F(WindowPainterTest, EveryFrameKeptIsTheFrameDrawnAfresh) {
  const PixelSize cell = font_->Cell();
  const PixelSize whole = WholeBufferSize(cell, kBar);
  for (const Keeps keeps : {Keeps::kNothing, Keeps::kPixels, Keeps::kPixelsMoved}) {
    for (const PixelSize size :
         {PixelSize{whole.width + 37, whole.height + 23},
          PixelSize{whole.width / 2 + cell.width / 3, whole.height / 2 + cell.height / 2}}) {
      SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) +
                   (keeps == Keeps::kPixels        ? ", the window keeps its pixels"
                    : keeps == Keeps::kPixelsMoved ? ", the window keeps and moves its pixels"
                                                   : ""));
      ComparingHost host(size, *font_, keeps);
      ASSERT_TRUE(host.Ready()) << SDL_GetError();
      ConsoleWindow window(host);
      // Lines that scroll the buffer by one and by many at a time, and the view moved by
      // every scroll command, between waits.
      int n = 0;
      const auto write = [&](int lines) {
        for (int i = 0; i < lines; ++i) window.WriteLine(Line(n++));
      };
      write(12);
      host.Script({HostEvent::Key(' ')});
      window.WaitForKey();
      write(35);
      host.Script({HostEvent::Key(' ')});
      window.WaitForKey();
      write(1);
      host.Script({HostEvent::Scroll(ScrollCommand::kPageUp), HostEvent::Scroll(ScrollCommand::kLineDown),
                   HostEvent::Scroll(ScrollCommand::kLineUp), HostEvent::Scroll(ScrollCommand::kColumnRight),
                   HostEvent::Scroll(ScrollCommand::kColumnLeft), HostEvent::Scroll(ScrollCommand::kPageDown),
                   HostEvent::Key(' ')});
      window.WaitForKey();
      // A selection drawn over the kept text, then gone again; the caret off and on
      // with the text still.
      host.Select(Selection{{30, 5}, {33, 20}});
      write(3);
      host.Script({HostEvent::Key(' ')});
      window.WaitForKey();
      host.Select(std::nullopt);
      host.Caret(false);
      host.Script({HostEvent::Key(' ')});
      window.WaitForKey();
      host.Caret(true);
      write(2);
      host.Script({HostEvent::Key(' ')});
      window.WaitForKey();
      // A selection gone as the text scrolls on: where the window moved its cells with
      // the text, the text shows again.
      host.Select(Selection{{34, 2}, {36, 30}});
      host.Script({HostEvent::Key(' ')});
      window.WaitForKey();
      host.Select(std::nullopt);
      write(2);
      host.Script({HostEvent::Key(' ')});
      window.WaitForKey();
      // The textures lost, as on SDL_RENDER_TARGETS_RESET: drawn whole again.
      host.LoseTextures();
      write(40);
      host.Script({HostEvent::Scroll(ScrollCommand::kPageUp), HostEvent::Key(' ')});
      window.WaitForKey();
      // Made smaller, scrolled back and printed on, then as large as it was.
      host.Resize({size.width * 2 / 3, size.height * 3 / 4}, cell);
      host.Script({host.SizeEvent(), HostEvent::Scroll(ScrollCommand::kLineUp), HostEvent::Key(' ')});
      window.WaitForKey();
      write(5);
      host.Script({HostEvent::Key(' ')});
      window.WaitForKey();
      host.Resize(size, cell);
      host.Script({host.SizeEvent(), HostEvent::Scroll(ScrollCommand::kPageUp), HostEvent::Key(' ')});
      window.WaitForKey();
      write(2);
      host.Script({HostEvent::Key(' ')});
      window.WaitForKey();
      EXPECT_GT(host.Frames(), 14);
    }
  }
}

// A console that draws each frame it waits in afresh, and hands it to `check`.
class DrawingHost final : public ConsoleHost {
 public:
  DrawingHost(Canvas& canvas, const WindowLayout& layout, std::function<void(const Frame&)> check)
      : canvas_(canvas), layout_(layout), check_(std::move(check)) {}
  void Select(std::optional<Selection> selection) { selection_ = selection; }

  void LineWritten(const StoryLine&) override {}
  void Present(const Frame& frame, const FrameChange&) override { frame_ = &frame; }
  std::optional<HostEvent> PollEvent() override {
    if (told_size_) return std::nullopt;
    told_size_ = true;
    return HostEvent::Resize(layout_.view_rows, layout_.view_columns);
  }
  HostEvent WaitEvent(WaitKind) override {
    PaintState state;
    state.selection = selection_ ? &*selection_ : nullptr;
    canvas_.painter->DrawAfresh(*frame_, layout_, state);
    check_(*frame_);
    return HostEvent::Key(' ');
  }
  void ReportError(const RunTimeError&) override {}

 private:
  Canvas& canvas_;
  WindowLayout layout_;
  std::function<void(const Frame&)> check_;
  const Frame* frame_ = nullptr;
  bool told_size_ = false;
  std::optional<Selection> selection_;
};

// Every character the code page has, side by side, drawn as the painter draws it (each a
// whole cell made once, copied without blending), against SDL_ttf's rendering of its
// glyph blended onto the cell here by the rule, paper + (ink - paper) x coverage, in ink
// on paper and, selected, in paper on ink: no channel of any pixel of the text more than
// two levels off (the rounding of a blend, twice where a glyph's ink reaches into the
// next cell).
TEST_F(WindowPainterTest, EveryCharacterIsItsGlyphBlendedOntoItsCell) {
  const PixelSize cell = font_->Cell();
  const PixelSize size = WholeBufferSize(cell, kBar);
  const WindowLayout layout = LayOutWindow(size, cell, kBar);
  constexpr int kPerRow = 56;
  std::vector<std::string> rows;
  for (int c = 0x21; c <= 0xFF; c += kPerRow) {
    std::string row;
    for (int at = c; at < std::min(c + kPerRow, 0x100); ++at) row += char(at);
    rows.push_back(row);
  }
  for (const bool selected : {false, true}) {
    SCOPED_TRACE(selected ? "selected" : "in ink on paper");
    const float paper = selected ? 0.0f : 255.0f;
    const float ink = 255.0f - paper;
    Canvas canvas(size, *font_);
    ASSERT_NE(canvas.painter, nullptr);
    int checked = 0;
    DrawingHost host(canvas, layout, [&](const Frame& frame) {
      // The text's rows as the rule blends them, glyph after glyph in each row.
      const int wide = int(rows[0].size()) * cell.width + cell.width;
      const int high = int(rows.size()) * cell.height;
      std::vector<float> expected(std::size_t(wide) * std::size_t(high), paper);
      for (int r = 0; r < int(rows.size()); ++r) {
        const std::string_view text = frame.Text(r);
        for (int c = 0; c < int(text.size()); ++c) {
          const auto cp = Cp1251ToUnicode(static_cast<unsigned char>(text[std::size_t(c)]));
          if (!cp || *cp <= U' ') continue;
          SDL_Surface* glyph = TTF_RenderGlyph32_Blended(font_->get(), Uint32{*cp}, SDL_Color{0, 0, 0, 255});
          if (glyph == nullptr) continue;  // nothing to draw: the soft hyphen has no width
          for (int y = 0; y < glyph->h && r * cell.height + y < high; ++y) {
            for (int x = 0; x < glyph->w && c * cell.width + x < wide; ++x) {
              const Uint32 pixel = static_cast<const Uint32*>(glyph->pixels)[y * glyph->pitch / 4 + x];
              const float alpha = float((pixel & glyph->format->Amask) >> glyph->format->Ashift) / 255.0f;
              float& to = expected[std::size_t(r * cell.height + y) * std::size_t(wide) +
                                   std::size_t(c * cell.width + x)];
              to += (ink - to) * alpha;
            }
          }
          SDL_FreeSurface(glyph);
        }
      }
      int worst = 0;
      std::string where;
      for (int y = 0; y < high; ++y) {
        for (int x = 0; x < wide && layout.text.x + x < layout.view.x + layout.view.width; ++x) {
          const Uint32 pixel = static_cast<const Uint32*>(
              canvas.surface->pixels)[(layout.text.y + y) * canvas.surface->pitch / 4 + layout.text.x + x];
          Uint8 red = 0;
          Uint8 green = 0;
          Uint8 blue = 0;
          SDL_GetRGB(pixel, canvas.surface->format, &red, &green, &blue);
          const float want = expected[std::size_t(y) * std::size_t(wide) + std::size_t(x)];
          for (const Uint8 channel : {red, green, blue}) {
            const int off = int(std::lround(std::abs(float(channel) - want)));
            if (off > worst) {
              worst = off;
              where = "(" + std::to_string(x) + ", " + std::to_string(y) + ") of the text";
            }
          }
          ++checked;
        }
      }
      EXPECT_LE(worst, 2) << "at " << where;
    });
    if (selected) host.Select(Selection{{0, 0}, {int(rows.size()) - 1, kPerRow}});
    ConsoleWindow window(host);
    for (const std::string& row : rows) window.WriteLine(row);
    window.WaitForKey();
    EXPECT_GT(checked, int(rows.size()) * kPerRow * cell.width * cell.height / 2);
  }
}

// The happy ending played through in a window that keeps and moves its pixels, every wait painted
// as the window paints it and compared with the frame drawn afresh: on the way the view
// is scrolled back and forth, a selection comes and goes, the window is made smaller,
// then full screen (larger than the buffer needs), and the font zoomed in and back.
TEST_F(WindowPainterTest, TheHappyEndingKeptIsTheHappyEndingDrawnAfresh) {
  const PixelSize cell = font_->Cell();
  const PixelSize whole = WholeBufferSize(cell, kBar);
  const PixelSize screen{whole.width * 3 / 2, whole.height * 3 / 2};
  ComparingHost host(screen, *font_, Keeps::kPixelsMoved);
  ASSERT_TRUE(host.Ready()) << SDL_GetError();
  host.Resize(whole, cell);
  std::deque<HostEvent> script;
  std::map<std::size_t, std::function<void()>> hooks;
  const auto file = FindConsoleFont();
  ASSERT_TRUE(file);
  const auto larger = ConsoleFont::Open(*file, 18);
  ASSERT_NE(larger, nullptr);
  std::size_t keys = 0;
  for (const std::string& key : test_support::HappyEnding().keys) {
    for (const HostEvent& event : test_support::Keys(key)) {
      switch (keys++ % 9) {
        case 2:
          script.push_back(HostEvent::Scroll(ScrollCommand::kPageUp));
          script.push_back(HostEvent::Scroll(ScrollCommand::kLineDown));
          break;
        case 5: script.push_back(HostEvent::Scroll(ScrollCommand::kBottom)); break;
        default: break;
      }
      script.push_back(event);
    }
  }
  const std::size_t events = script.size();
  host.Before(events / 6, [&] { host.Select(Selection{{20, 3}, {24, 40}}); });
  host.Before(events / 6 + 3, [&] { host.Select(std::nullopt); });
  host.Before(events / 3, [&] {
    host.Resize({whole.width * 2 / 3, whole.height / 2}, cell);
    host.Insert(host.SizeEvent());
  });
  host.Before(events / 2, [&] {
    host.Resize(screen, cell);
    host.Insert(host.SizeEvent());
  });
  host.Before(events * 2 / 3, [&] {
    host.Zoom(*larger);
    host.Insert(host.SizeEvent());
  });
  host.Before(events * 5 / 6, [&] {
    host.Zoom(*font_);
    host.Insert(host.SizeEvent());
  });
  host.Script(std::move(script));
  RunProgram(host, StoryScenes());
  EXPECT_GT(host.Frames(), int(events));
}

}  // namespace
}  // namespace kvarbunya
