// The window's life with SDL: SDL and SDL_ttf started with our signal handlers left in
// charge (and SDL's own words about the environment kept off standard error), the
// window (hidden until the first frame) sized to show the whole buffer where the screen
// allows, its renderer at the drawable's pixel density, the font at any size, full
// screen, the icon, the event of our own (a signal's wake-up) and the thread that turns
// the signals' wake-up into it. Everything is put back,
// in order, when the session goes.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "hosts/posix/wake_forwarder.h"
#include "hosts/window/font.h"
#include "hosts/window/layout.h"
#include "hosts/window/painter.h"

namespace kvarbunya {

class WindowPixels;

class WindowSession {
 public:
  // Starts everything; nullptr when something cannot be started, and `why` says what.
  static std::unique_ptr<WindowSession> Open(std::string& why);
  ~WindowSession();
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  SDL_Window* Window() const { return window_; }
  SDL_Renderer* Renderer() const { return renderer_; }
  const ConsoleFont& Font() const { return *font_; }
  int FontPixels() const { return font_pixels_; }
  // The font at an em of `pixels`; false, with the font as it was, where it cannot open.
  bool UseFont(int pixels);
  // A font at an em of `pixels` kept beside the one in use, one at a time, for a painter
  // to make its characters ahead; the next UseFont of that size takes it, and any other
  // lets it go. nullptr where it cannot open.
  const ConsoleFont* FontAhead(int pixels);
  // The largest em at which the whole buffer shows in `drawable`, the end line too where
  // it shows; never below the readable size, where fewer rows and columns show.
  int FittingFontPixels(PixelSize drawable, EndLine end = EndLine::kNone);
  // The scroll bars' thickness in drawable pixels.
  int Bar() const { return bar_; }
  // The drawable's size in pixels, and what a point of the window's is in them.
  PixelSize Drawable() const;
  // Whether the window is larger than anything is drawn at (a window forced far past the
  // screen): it is made smaller again, and nothing may draw until it is.
  bool Oversized();
  void ToggleFullScreen();
  float ScaleX() const;
  float ScaleY() const;

  Uint32 WakeEvent() const { return first_event_; }
  // Whether a signal's wake-up is posted as WakeEvent(); where it is not (its thread
  // could not start), the host waits no longer than kSignalLookMs before it looks.
  bool Forwarding() const { return forwarder_ != nullptr && forwarder_->Running(); }
  static constexpr Uint32 kSignalLookMs = 100;

  // Shows what has been drawn in `part` of the window, and only there; false where the
  // renderer draws somewhere else than the window's own pixels (a GPU's), which only a
  // whole frame brings to the screen.
  bool UpdatePart(const PixelRect& part);
  // The window's pixels, where it keeps the last frame's until the next is presented
  // (SDL's own renderer drawing into them); nullptr where it does not.
  KeptFrame* Kept() const;
  // Takes what an event says of the window's pixels (whether another window covers
  // part of it, where the X server could not move them all).
  void Take(const SDL_Event& event);
  // Whether the desktop has a primary selection of its own (X's, Wayland's), which a
  // drag sets; SDL's drivers that show nothing only keep it in memory.
  bool HasPrimarySelection() const { return primary_selection_; }

 private:
  WindowSession() = default;
  bool Start(std::string& why);
  bool StartSdl(std::string& why);
  bool CreateWindow(std::string& why);
  bool CreateRenderer(std::string& why);
  // The font and the window's first size: the whole buffer where the screen allows.
  bool SizeWindow(std::string& why);
  void StartForwarding();
  // The cell of the font at an em of `pixels`, each size opened once to learn it.
  std::optional<PixelSize> CellAt(int pixels);

  bool sdl_ = false;
  bool ttf_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool into_window_ = false;              // SDL's own renderer, drawing into the window's pixels
  std::unique_ptr<WindowPixels> pixels_;  // where it does
  bool primary_selection_ = false;
  FontFile font_file_;
  std::unique_ptr<ConsoleFont> font_;
  int font_pixels_ = 0;
  std::unique_ptr<ConsoleFont> ahead_;
  int ahead_pixels_ = 0;
  std::map<int, PixelSize> cells_;
  int smallest_pixels_ = 0;
  bool covering_ = false;  // full screen by hand, where no window manager does it
  SDL_Rect before_ = {};   // the window's place and size before that
  int bar_ = kBarThicknessPoints;
  Uint32 first_event_ = 0;
  std::unique_ptr<posix::WakeForwarder> forwarder_;
};

}  // namespace kvarbunya
