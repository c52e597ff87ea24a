#include "hosts/window/session.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "hosts/posix/signals.h"
#include "hosts/window/icon.h"

namespace kvarbunya {

namespace {

// The font's size in points we like best, and the smallest we go down to so that the
// whole buffer fits on a small screen.
constexpr int kFontPoints = 16;
constexpr int kSmallestFontPoints = 8;
// Room the window manager's frame takes around the window, a guess that errs large.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;
constexpr int kIconSize = 64;

Uint32 PostBlink(Uint32 interval, void* event_type) {
  SDL_Event event = {};
  event.type = *static_cast<const Uint32*>(event_type);
  SDL_PushEvent(&event);
  return interval;
}

bool IsDesktopDriver(std::string_view driver) {
  for (const std::string_view desktop : {"x11", "wayland", "cocoa", "windows", "winrt"}) {
    if (driver == desktop) return true;
  }
  return false;
}

void SetIcon(SDL_Window* window) {
  std::vector<std::uint32_t> pixels = QuestionIcon(kIconSize);
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kIconSize, kIconSize, 32,
                                                         kIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

std::unique_ptr<WindowSession> WindowSession::Open(std::string& why) {
  std::unique_ptr<WindowSession> session(new WindowSession());
  if (!session->Start(why)) return nullptr;
  return session;
}

bool WindowSession::Start(std::string& why) {
  // Our handlers take SIGINT and SIGTERM (posix::InstallSignals); SDL's would turn them
  // into a quit event we could not tell from the close button.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A text game that waits for a key must not keep the screen saver away, nor switch a
  // compositor off.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
    why = SDL_GetError();
    return false;
  }
  sdl_ = true;
  // Without a display SDL goes on to drivers that show nothing (offscreen, the Linux
  // console's KMS): the game would wait in a window no one sees. Those only when asked
  // for by name in SDL_VIDEODRIVER, as the tests ask for the dummy driver.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver == nullptr || ((asked == nullptr || *asked == '\0') && !IsDesktopDriver(driver))) {
    why = std::string("SDL found no desktop, only its ") + (driver != nullptr ? driver : "no") + " video driver";
    return false;
  }
  if (TTF_Init() != 0) {
    why = TTF_GetError();
    return false;
  }
  ttf_ = true;
  const auto file = FindConsoleFont();
  if (!file) {
    why = "fontconfig knows no fixed-pitch font with Cyrillic (monospace:lang=ru)";
    return false;
  }
  first_event_ = SDL_RegisterEvents(2);
  if (first_event_ == Uint32(-1)) {
    why = "SDL has no user events left";
    return false;
  }
  blink_type_ = BlinkEvent();
  window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    why = SDL_GetError();
    return false;
  }
  // A page of text needs no graphics card: SDL's own renderer draws it with a small
  // fraction of the memory and none of the threads a GL driver brings (about 130 MB and
  // 30 threads under Mesa's software GL). Only where the drawable has more pixels than
  // the window has points, which SDL's own renderer does not draw, is the GPU asked.
  int points_wide = 0;
  int points_high = 0;
  int pixels_wide = 0;
  int pixels_high = 0;
  SDL_GetWindowSize(window_, &points_wide, &points_high);
  SDL_GetWindowSizeInPixels(window_, &pixels_wide, &pixels_high);
  if (pixels_wide == points_wide && pixels_high == points_high) {
    // The window's own pixels, not a GL texture standing in for them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  into_window_ = renderer_ != nullptr;
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) {
    why = SDL_GetError();
    return false;
  }

  // The pixel density, from the drawable against the window's size in points.
  const float scale = std::max(ScaleX(), 1.0f);
  SDL_Rect usable = {0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &usable);
  bar_ = int(std::lround(float(kBarThicknessPoints) * scale));
  PixelSize points;
  for (int size = kFontPoints; size >= kSmallestFontPoints; --size) {
    font_ = ConsoleFont::Open(*file, int(std::lround(float(size) * scale)));
    if (!font_) {
      why = TTF_GetError();
      return false;
    }
    const PixelSize whole = WholeBufferSize(font_->Cell(), bar_);
    points = {int(std::ceil(float(whole.width) / scale)), int(std::ceil(float(whole.height) / scale))};
    if (points.width + kFrameWidth <= usable.w && points.height + kFrameHeight <= usable.h) break;
  }
  SDL_SetWindowMaximumSize(window_, points.width, points.height);
  SDL_SetWindowMinimumSize(window_, kBarThicknessPoints * 6, kBarThicknessPoints * 4);
  SDL_SetWindowSize(window_, std::min(points.width, usable.w - kFrameWidth),
                    std::min(points.height, usable.h - kFrameHeight));
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  SetIcon(window_);
  SDL_StartTextInput();

  forwarder_ = std::make_unique<posix::WakeForwarder>(posix::WakeFd(), [type = WakeEvent()] {
    SDL_Event event = {};
    event.type = type;
    SDL_PushEvent(&event);
  });
  return true;
}

WindowSession::~WindowSession() {
  forwarder_.reset();  // no more events from its thread
  StopBlinking();
  font_.reset();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (ttf_) TTF_Quit();
  if (sdl_) SDL_Quit();
  // Fontconfig's configuration and caches, loaded for the one question the font asked.
  FcFini();
}

PixelSize WindowSession::Drawable() const {
  int width = 0;
  int height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) SDL_GetWindowSize(window_, &width, &height);
  return {width, height};
}

float WindowSession::ScaleX() const {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  return width > 0 ? float(Drawable().width) / float(width) : 1.0f;
}

float WindowSession::ScaleY() const {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  return height > 0 ? float(Drawable().height) / float(height) : 1.0f;
}

bool WindowSession::UpdatePart(const PixelRect& part) {
  if (!into_window_ || part.width <= 0 || part.height <= 0) return false;
  SDL_RenderFlush(renderer_);
  const SDL_Rect rect{part.x, part.y, part.width, part.height};
  return SDL_UpdateWindowSurfaceRects(window_, &rect, 1) == 0;
}

void WindowSession::StartBlinking(Uint32 interval_ms) {
  if (blink_timer_ != 0) return;
  blink_timer_ = SDL_AddTimer(interval_ms, PostBlink, &blink_type_);
}

void WindowSession::StopBlinking() {
  if (blink_timer_ == 0) return;
  SDL_RemoveTimer(blink_timer_);
  blink_timer_ = 0;
}

}  // namespace kvarbunya
