#include "hosts/window/window_host.h"

#include <SDL.h>
#include <unistd.h>

#include <cmath>
#include <deque>
#include <string>

#include "console/console_window.h"
#include "console/cp1251.h"
#include "hosts/posix/signals.h"
#include "hosts/posix/write_all.h"
#include "hosts/window/caret.h"
#include "hosts/window/error_box.h"
#include "hosts/window/keys.h"
#include "hosts/window/layout.h"
#include "hosts/window/painter.h"
#include "hosts/window/session.h"

namespace kvarbunya {

namespace {

class WindowHost final : public ConsoleHost {
 public:
  explicit WindowHost(std::unique_ptr<WindowSession> session);

  void LineWritten(std::string_view) override {}
  void Show() override {
    opened_ = true;
    dirty_ = true;
  }
  std::optional<HostEvent> PollEvent() override;
  HostEvent WaitEvent(WaitKind kind) override;
  void ReportError(std::string_view message) override;

  SDL_Window* Window() const { return session_->Window(); }

 private:
  // What one SDL event comes to, into `ready_`.
  void Take(const SDL_Event& event);
  void TakeWindowEvent(const SDL_WindowEvent& event);
  void Push(const std::vector<HostEvent>& events);
  void Relayout();
  ViewState View() const;
  // The pointer's place in drawable pixels.
  int PixelX(int x) const { return int(std::floor(float(x) * session_->ScaleX())); }
  int PixelY(int y) const { return int(std::floor(float(y) * session_->ScaleY())); }
  bool CaretWanted() const;
  // Runs the blink timer exactly while the caret blinks.
  void UpdateBlinking();
  // Draws the window, if anything changed, and shows it the first time.
  void Paint();

  std::unique_ptr<WindowSession> session_;
  WindowPainter painter_;
  WindowLayout layout_;
  BarMouse mouse_;
  CaretBlink blink_;
  std::deque<HostEvent> ready_;
  bool opened_ = false;  // the console has shown something: the window opens
  bool dirty_ = true;
  bool caret_dirty_ = false;  // only the caret blinked: its cell is drawn, not the frame
  bool shown_ = false;
  bool focused_ = false;
  std::string shown_title_;
};

WindowHost::WindowHost(std::unique_ptr<WindowSession> session)
    : session_(std::move(session)),
      painter_(session_->Renderer(), session_->Font().get()),
      blink_(SDL_GetTicks()) {
  Relayout();
}

void WindowHost::Relayout() {
  layout_ = LayOutWindow(session_->Drawable(), session_->Font().Cell(), session_->Bar());
  ready_.push_back(HostEvent::Resize(layout_.view_rows, layout_.view_columns));
  dirty_ = true;
}

ViewState WindowHost::View() const {
  if (window() == nullptr) return {0, 0, layout_.view_rows, layout_.view_columns};
  return {window()->ViewTop(), window()->ViewLeft(), window()->ViewRows(), window()->ViewColumns()};
}

void WindowHost::Push(const std::vector<HostEvent>& events) {
  for (const HostEvent& event : events) ready_.push_back(event);
}

void WindowHost::TakeWindowEvent(const SDL_WindowEvent& event) {
  if (event.windowID != SDL_GetWindowID(Window())) return;
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      ready_.push_back(HostEvent::Close());
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      Relayout();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      dirty_ = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focused_ = true;
      blink_.Restart(SDL_GetTicks());
      dirty_ = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focused_ = false;
      mouse_.Release();
      dirty_ = true;
      break;
    default:
      break;
  }
}

void WindowHost::Take(const SDL_Event& event) {
  if (event.type == session_->WakeEvent()) {
    while (const auto signalled = posix::TakeSignalEvent()) ready_.push_back(*signalled);
    posix::TakeResize();  // a terminal's size: nothing to do with the window
    return;
  }
  if (event.type == session_->BlinkEvent()) {
    if (blink_.Tick(SDL_GetTicks()) && CaretWanted()) caret_dirty_ = true;
    return;
  }
  switch (event.type) {
    case SDL_QUIT:
      ready_.push_back(HostEvent::Close());
      break;
    case SDL_WINDOWEVENT:
      TakeWindowEvent(event.window);
      break;
    case SDL_KEYDOWN:
      if (const auto key = KeyPressEvent(event.key.keysym.sym, event.key.keysym.scancode, event.key.keysym.mod)) {
        ready_.push_back(*key);
        blink_.Restart(SDL_GetTicks());
      }
      break;
    case SDL_TEXTINPUT:
      for (const char key : TextInputKeys(event.text.text)) ready_.push_back(HostEvent::Key(static_cast<unsigned char>(key)));
      blink_.Restart(SDL_GetTicks());
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) {
        Push(mouse_.Press(layout_, View(), PixelX(event.button.x), PixelY(event.button.y)));
        if (mouse_.Dragging()) dirty_ = true;
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT && mouse_.Dragging()) {
        mouse_.Release();
        dirty_ = true;
      }
      break;
    case SDL_MOUSEMOTION:
      if (mouse_.Dragging()) Push(mouse_.Motion(layout_, View(), PixelX(event.motion.x), PixelY(event.motion.y)));
      break;
    case SDL_MOUSEWHEEL: {
      const int flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
      const bool shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
      Push(WheelEvents(event.wheel.x * flip, event.wheel.y * flip, shift));
      break;
    }
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      painter_.Forget();
      dirty_ = true;
      break;
    default:
      break;
  }
}

bool WindowHost::CaretWanted() const {
  return focused_ && window() != nullptr && window()->Waiting() && !window()->Finished();
}

void WindowHost::UpdateBlinking() {
  if (CaretWanted() && blink_.Blinking(SDL_GetTicks())) {
    session_->StartBlinking(CaretBlink::kIntervalMs);
  } else {
    session_->StopBlinking();
  }
}

void WindowHost::Paint() {
  if (!opened_ || window() == nullptr) return;
  if (!dirty_ && caret_dirty_ && shown_) {
    caret_dirty_ = false;
    const PixelRect cell = painter_.DrawCursorCell(*window(), layout_, CaretWanted() && blink_.Shown());
    if (cell.width == 0 || session_->UpdatePart(cell)) return;
    dirty_ = true;  // the renderer shows whole frames only
  }
  if (!dirty_) return;
  dirty_ = false;
  caret_dirty_ = false;
  const std::string title = Cp1251ToUtf8(window()->Title());
  if (title != shown_title_) {
    SDL_SetWindowTitle(Window(), title.c_str());
    shown_title_ = title;
  }
  PaintState state;
  state.caret = CaretWanted() && blink_.Shown();
  state.vertical_drag = mouse_.Dragging(true);
  state.horizontal_drag = mouse_.Dragging(false);
  painter_.Draw(*window(), layout_, state);
  if (!shown_) {
    SDL_ShowWindow(Window());
    SDL_RaiseWindow(Window());
    shown_ = true;
  }
}

std::optional<HostEvent> WindowHost::PollEvent() {
  while (ready_.empty()) {
    SDL_Event event;
    if (SDL_PollEvent(&event) == 0) break;
    Take(event);
  }
  if (session_->Blinking() && !CaretWanted()) session_->StopBlinking();
  if (ready_.empty()) return std::nullopt;
  const HostEvent event = ready_.front();
  ready_.pop_front();
  return event;
}

HostEvent WindowHost::WaitEvent(WaitKind) {
  while (ready_.empty()) {
    UpdateBlinking();
    Paint();
    SDL_Event event;
    if (SDL_WaitEvent(&event) == 0) return HostEvent::Close();  // the display is gone
    Take(event);
  }
  const HostEvent event = ready_.front();
  ready_.pop_front();
  return event;
}

void WindowHost::ReportError(std::string_view message) {
  session_->StopBlinking();
  // The box stands over the text as it was left, if the window ever opened.
  dirty_ = true;
  Paint();
  ShowErrorBox(shown_ ? Window() : nullptr, message);
}

}  // namespace

std::unique_ptr<ConsoleHost> OpenWindowHost() {
  posix::InstallSignals();
  std::string why;
  auto session = WindowSession::Open(why);
  if (!session) {
    posix::WriteAll(STDERR_FILENO, "No window for the game (" + why + "); it starts in a text console instead.\n");
    return nullptr;
  }
  return std::make_unique<WindowHost>(std::move(session));
}

SDL_Window* SdlWindowOf(const ConsoleHost& host) {
  const auto* window_host = dynamic_cast<const WindowHost*>(&host);
  return window_host != nullptr ? window_host->Window() : nullptr;
}

}  // namespace kvarbunya
