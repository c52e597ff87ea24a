#include "hosts/window/session.h"

#include <SDL_syswm.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#ifdef KVARBUNYA_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include "hosts/posix/signals.h"
#include "hosts/posix/write_all.h"
#include "hosts/window/display_loss.h"
#include "hosts/window/icon.h"
#include "hosts/window/zoom.h"

namespace kvarbunya {

namespace {

// The font's size in points (pixels at 96 dots per inch) we like best at start, and the
// smallest we go down to so that the whole buffer fits on a small screen (or in a window
// made small): 14, the 10.5 pt of a desktop's monospace text. Where the buffer does not
// fit at it, the view shows fewer rows and the text flows to fewer columns; only the
// player's zoom goes smaller.
constexpr int kFontPoints = 16;
constexpr int kSmallestFontPoints = 14;
// Room the window manager's frame takes around the window, a guess that errs large.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;
constexpr int kIconSize = 64;
// The largest drawable drawn at, each way: an 8K screen fits, and a frame of it
// (256 MB) still has a size SDL can count.
constexpr int kLargestDrawable = 8192;

// Runs `start` with standard error sent nowhere, and puts it back. A display lost
// meanwhile is still said where standard error really goes.
template <typename Start>
bool QuietStandardError(Start start) {
  const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && nowhere >= 0) {
    ReportDisplayLossTo(saved);
    dup2(nowhere, STDERR_FILENO);
  }
  if (nowhere >= 0) close(nowhere);
  const bool started = start();
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    ReportDisplayLossTo(STDERR_FILENO);
    close(saved);
  }
  return started;
}

// Whether a window manager looks after the window, as full screen needs; where the
// desktop is not X, the desktop itself does.
bool WindowManagerRuns(SDL_Window* window) {
#ifdef KVARBUNYA_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  // An EWMH window manager names its own window on the root window.
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                        &type, &format, &items, &left, &data) == Success &&
                     type == XA_WINDOW && items == 1;
  if (data != nullptr) XFree(data);
  return found;
#else
  (void)window;
  return true;
#endif
}

bool IsDesktopDriver(std::string_view driver) {
  for (const std::string_view desktop : {"x11", "wayland", "cocoa", "windows", "winrt"}) {
    if (driver == desktop) return true;
  }
  return false;
}

// Why the window did not open, in our words, with the library's own words (SDL's and
// SDL_ttf's are English, and say what ours cannot) quoted after them.
std::string Failed(std::string_view what, const char* library_words) {
  return std::string(what) + ": «" + library_words + "»";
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

// The window's own pixels, which SDL's own renderer draws into: shown part by part, and
// moved where they are by the X server where the display is X's.
class WindowPixels final : public KeptFrame {
 public:
  WindowPixels(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {
#ifdef KVARBUNYA_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    display_ = info.info.x11.display;
    drawable_ = info.info.x11.window;
    // The window moves its pixels only while nothing covers any of it (X would leave
    // what is hidden unmoved): X says when that changes, and each copy says nothing back.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, drawable_, &attributes) == 0) return;
    XSelectInput(display_, drawable_, attributes.your_event_mask | VisibilityChangeMask);
    XGCValues values = {};
    values.graphics_exposures = False;
    gc_ = XCreateGC(display_, drawable_, GCGraphicsExposures, &values);
#endif
  }
  ~WindowPixels() override {
#ifdef KVARBUNYA_X11
    if (gc_ != nullptr) XFreeGC(display_, gc_);
#endif
  }
  WindowPixels(const WindowPixels&) = delete;
  WindowPixels& operator=(const WindowPixels&) = delete;

  void Show(const std::vector<PixelRect>& parts) override {
    SDL_RenderFlush(renderer_);
    std::vector<SDL_Rect> rects;
    rects.reserve(parts.size());
    for (const PixelRect& part : parts) rects.push_back({part.x, part.y, part.width, part.height});
    // One call: SDL waits for the X server once, after all of them.
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
  }

  bool Scroll(const PixelRect& area, int dy) override {
#ifdef KVARBUNYA_X11
    if (gc_ == nullptr || !unobscured_) return false;
    const int high = area.height - std::abs(dy);
    if (high <= 0 || area.width <= 0) return true;  // nothing stays in view
    const int from = dy > 0 ? area.y + dy : area.y;
    const int to = dy > 0 ? area.y : area.y - dy;
    // Before the parts drawn after it, on the same connection: X does them in order.
    XCopyArea(display_, drawable_, drawable_, gc_, area.x, from, unsigned(area.width), unsigned(high), area.x,
              to);
    return true;
#else
    (void)area;
    (void)dy;
    return false;
#endif
  }

  // Takes X's word of whether anything covers the window.
  void Take(const SDL_Event& event) {
#ifdef KVARBUNYA_X11
    if (gc_ == nullptr || event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11)
      return;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == VisibilityNotify && x.xvisibility.window == drawable_)
      unobscured_ = x.xvisibility.state == VisibilityUnobscured;
#else
    (void)event;
#endif
  }

 private:
  SDL_Window* window_;
  SDL_Renderer* renderer_;
#ifdef KVARBUNYA_X11
  Display* display_ = nullptr;
  ::Window drawable_ = 0;
  GC gc_ = nullptr;
  bool unobscured_ = false;  // until X says so
#endif
};

std::unique_ptr<WindowSession> WindowSession::Open(std::string& why) {
  std::unique_ptr<WindowSession> session(new WindowSession());
  if (!session->Start(why)) return nullptr;
  return session;
}

bool WindowSession::Start(std::string& why) {
  // Fontconfig's answer takes as long as a third of SDL's start; it comes meanwhile.
  ConsoleFontLookup lookup;
  if (!StartSdl(why)) return false;
  if (TTF_Init() != 0) {
    why = Failed("библиотека шрифтов SDL_ttf не запустилась", TTF_GetError());
    return false;
  }
  ttf_ = true;
  const FontChoice font = ChooseConsoleFont(lookup.Take(), KnownConsoleFont(), KnownConsoleFontPath());
  if (!font.file) {
    why = font.why;
    return false;
  }
  if (!font.notice.empty()) posix::WriteAll(STDERR_FILENO, font.notice);
  font_file_ = *font.file;
  first_event_ = SDL_RegisterEvents(1);
  if (first_event_ == Uint32(-1)) {
    why = "у SDL не осталось свободных номеров событий";
    return false;
  }
  if (!CreateWindow(why) || !CreateRenderer(why) || !SizeWindow(why)) return false;
  WatchWindow(window_);
  SetIcon(window_);
  SDL_StartTextInput();
  StartForwarding();
  return true;
}

bool WindowSession::StartSdl(std::string& why) {
  // Our handlers take SIGINT and SIGTERM (posix::InstallSignals); SDL's would turn them
  // into a quit event we could not tell from the close button.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A text game that waits for a key must not keep the screen saver away, nor switch a
  // compositor off.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The libraries SDL tries each say on standard error why they found no display of
  // theirs («error: XDG_RUNTIME_DIR is invalid…»); the window's own message says it
  // once, in its words, with what SDL gives as the reason.
  // No timer subsystem: its thread, started before video, slows X input's start-up, and
  // the caret's blink needs none (the host waits for events no longer than to the next
  // blink). The display's loss is watched for from before SDL opens it.
  WatchDisplay();
  const bool started = QuietStandardError([] { return SDL_Init(SDL_INIT_VIDEO) == 0; });
  if (!started) {
    why = Failed("видеоподсистема SDL не запустилась", SDL_GetError());
    return false;
  }
  sdl_ = true;
  // Without a display SDL goes on to drivers that show nothing (offscreen, the Linux
  // console's KMS): the game would wait in a window no one sees. Those only when asked
  // for by name in SDL_VIDEODRIVER, as the tests ask for the dummy driver.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver == nullptr || ((asked == nullptr || *asked == '\0') && !IsDesktopDriver(driver))) {
    why = driver != nullptr ? std::string("дисплей не найден: SDL нашел лишь видеодрайвер «") + driver + "»"
                            : std::string("дисплей не найден: SDL не нашел ни одного видеодрайвера");
    return false;
  }
  primary_selection_ = std::string_view(driver) == "x11" || std::string_view(driver) == "wayland";
  return true;
}

bool WindowSession::CreateWindow(std::string& why) {
  window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) why = Failed("SDL не создал окно", SDL_GetError());
  return window_ != nullptr;
}

bool WindowSession::CreateRenderer(std::string& why) {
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
  if (into_window_) pixels_ = std::make_unique<WindowPixels>(window_, renderer_);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) why = Failed("SDL не нашел, чем рисовать в окне", SDL_GetError());
  return renderer_ != nullptr;
}

bool WindowSession::SizeWindow(std::string& why) {
  // The pixel density: the drawable's against the window's points, or the screen's
  // dots per inch where the desktop says the screen is denser than 96 (an X display
  // keeps drawable and points the same).
  const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  float dpi = 0;
  if (SDL_GetDisplayDPI(display, nullptr, &dpi, nullptr) != 0) dpi = 0;
  const float scale = std::max(ScaleX(), 1.0f);
  const float density = std::max(scale, std::min(dpi / 96.0f, 4.0f));
  SDL_Rect usable = {0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(display, &usable);
  bar_ = int(std::lround(float(kBarThicknessPoints) * scale));
  smallest_pixels_ = std::max(int(std::lround(float(kSmallestFontPoints) * density)), kSmallestFontPixels);
  PixelSize points;
  for (int size = kFontPoints; size >= kSmallestFontPoints; --size) {
    if (!UseFont(int(std::lround(float(size) * density)))) {
      why = Failed("шрифт не открылся", TTF_GetError());
      return false;
    }
    const PixelSize whole = WholeBufferSize(font_->Cell(), bar_);
    points = {int(std::ceil(float(whole.width) / scale)), int(std::ceil(float(whole.height) / scale))};
    if (points.width + kFrameWidth <= usable.w && points.height + kFrameHeight <= usable.h) break;
  }
  // No size larger than the largest drawn (the window manager keeps to it); and a window
  // may grow past its first size: a larger font then shows the buffer.
  SDL_SetWindowMaximumSize(window_, int(float(kLargestDrawable) / scale),
                           int(float(kLargestDrawable) / scale));
  SDL_SetWindowMinimumSize(window_, kBarThicknessPoints * 6, kBarThicknessPoints * 4);
  SDL_SetWindowSize(window_, std::min(points.width, usable.w - kFrameWidth),
                    std::min(points.height, usable.h - kFrameHeight));
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  return true;
}

void WindowSession::StartForwarding() {
  forwarder_ = std::make_unique<posix::WakeForwarder>(posix::WakeFd(), [type = WakeEvent()] {
    SDL_Event event = {};
    event.type = type;
    SDL_PushEvent(&event);
  });
}

bool WindowSession::UseFont(int pixels) {
  pixels = std::clamp(pixels, kSmallestFontPixels, kLargestFontPixels);
  if (font_ && pixels == font_pixels_) return true;
  auto font = ahead_ && ahead_pixels_ == pixels ? std::move(ahead_) : ConsoleFont::Open(font_file_, pixels);
  ahead_.reset();
  if (!font) return false;
  font_ = std::move(font);
  font_pixels_ = pixels;
  cells_[pixels] = font_->Cell();
  return true;
}

const ConsoleFont* WindowSession::FontAhead(int pixels) {
  pixels = std::clamp(pixels, kSmallestFontPixels, kLargestFontPixels);
  if (ahead_ && ahead_pixels_ == pixels) return ahead_.get();
  ahead_ = ConsoleFont::Open(font_file_, pixels);
  ahead_pixels_ = pixels;
  if (ahead_) cells_[pixels] = ahead_->Cell();
  return ahead_.get();
}

std::optional<PixelSize> WindowSession::CellAt(int pixels) {
  if (const auto known = cells_.find(pixels); known != cells_.end()) return known->second;
  const auto font = ConsoleFont::Open(font_file_, pixels);
  if (!font) return std::nullopt;
  return cells_[pixels] = font->Cell();
}

int WindowSession::FittingFontPixels(PixelSize drawable, EndLine end) {
  const auto fits = [&](int pixels) {
    const auto cell = CellAt(pixels);
    if (!cell) return false;
    const PixelSize whole = WholeBufferSize(*cell, bar_, end);
    return whole.width <= drawable.width && whole.height <= drawable.height;
  };
  // The guess from today's font, then a pixel at a time: the cell's rounding may make
  // the guess a little off either way.
  int pixels = std::max(FittingPixels(drawable, bar_, font_pixels_, font_->Cell()), smallest_pixels_);
  while (pixels < kLargestFontPixels && fits(pixels + 1)) ++pixels;
  while (pixels > smallest_pixels_ && !fits(pixels)) --pixels;
  return pixels;
}

WindowSession::~WindowSession() {
  forwarder_.reset();  // no more events from its thread
  ahead_.reset();
  font_.reset();
  pixels_.reset();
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
  SDL_GetWindowSizeInPixels(window_, &width, &height);
  return {std::clamp(width, 0, kLargestDrawable), std::clamp(height, 0, kLargestDrawable)};
}

bool WindowSession::Oversized() {
  int width = 0;
  int height = 0;
  SDL_GetWindowSizeInPixels(window_, &width, &height);
  if (width <= kLargestDrawable && height <= kLargestDrawable) return false;
  // SDL's own renderer would ask for a surface of the window's size: at 32767 x 32767
  // its size overflows. The window goes back to the largest size drawn.
  const float scale_x = std::max(ScaleX(), 1.0f);
  const float scale_y = std::max(ScaleY(), 1.0f);
  int points_wide = 0;
  int points_high = 0;
  SDL_GetWindowSize(window_, &points_wide, &points_high);
  SDL_SetWindowSize(window_, std::min(points_wide, int(float(kLargestDrawable) / scale_x)),
                    std::min(points_high, int(float(kLargestDrawable) / scale_y)));
  return true;
}

void WindowSession::ToggleFullScreen() {
  if (covering_) {
    // Back from covering the screen by hand: the window's place, size and frame.
    covering_ = false;
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, before_.w, before_.h);
    SDL_SetWindowPosition(window_, before_.x, before_.y);
    return;
  }
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) {
    SDL_SetWindowFullscreen(window_, 0);
    return;
  }
  if (WindowManagerRuns(window_)) {
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  // No window manager to make it full screen (a bare X server): SDL would only believe
  // it is. The window covers the screen itself, without a frame.
  SDL_Rect screen;
  if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &screen) != 0) return;
  SDL_GetWindowPosition(window_, &before_.x, &before_.y);
  SDL_GetWindowSize(window_, &before_.w, &before_.h);
  covering_ = true;
  SDL_SetWindowBordered(window_, SDL_FALSE);
  SDL_SetWindowPosition(window_, screen.x, screen.y);
  SDL_SetWindowSize(window_, screen.w, screen.h);
}

float WindowSession::ScaleX() const {
  int width = 0;
  int height = 0;
  int pixels_wide = 0;
  int pixels_high = 0;
  SDL_GetWindowSize(window_, &width, &height);
  SDL_GetWindowSizeInPixels(window_, &pixels_wide, &pixels_high);
  return width > 0 ? float(pixels_wide) / float(width) : 1.0f;
}

float WindowSession::ScaleY() const {
  int width = 0;
  int height = 0;
  int pixels_wide = 0;
  int pixels_high = 0;
  SDL_GetWindowSize(window_, &width, &height);
  SDL_GetWindowSizeInPixels(window_, &pixels_wide, &pixels_high);
  return height > 0 ? float(pixels_high) / float(height) : 1.0f;
}

KeptFrame* WindowSession::Kept() const { return pixels_.get(); }

void WindowSession::Take(const SDL_Event& event) {
  if (pixels_ != nullptr) pixels_->Take(event);
}

bool WindowSession::UpdatePart(const PixelRect& part) {
  if (!into_window_ || part.width <= 0 || part.height <= 0) return false;
  SDL_RenderFlush(renderer_);
  const SDL_Rect rect{part.x, part.y, part.width, part.height};
  return SDL_UpdateWindowSurfaceRects(window_, &rect, 1) == 0;
}

}  // namespace kvarbunya
