#include "hosts/window/window_host.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>

#include "console/close_keys.h"
#include "console/console_window.h"
#include "console/cp1251.h"
#include "console/frame.h"
#include "console/runtime_error.h"
#include "console/story_text.h"
#include "hosts/posix/signals.h"
#include "hosts/posix/write_all.h"
#include "hosts/window/caret.h"
#include "hosts/window/display_loss.h"
#include "hosts/window/end_line.h"
#include "hosts/window/error_box.h"
#include "hosts/window/keys.h"
#include "hosts/window/layout.h"
#include "hosts/window/painter.h"
#include "hosts/window/selection.h"
#include "hosts/window/session.h"
#include "hosts/window/zoom.h"

namespace kvarbunya {

namespace {

// How far, in points, the pointer may move with the button down and still click.
constexpr float kClickSlopPoints = 4.0f;

class WindowHost final : public ConsoleHost {
 public:
  explicit WindowHost(std::unique_ptr<WindowSession> session);

  void LineWritten(const StoryLine&) override {}
  void Present(const Frame& frame, const FrameChange& change) override;
  std::optional<HostEvent> PollEvent() override;
  HostEvent WaitEvent(WaitKind kind) override;
  void ReportError(const RunTimeError& error) override;

  SDL_Window* Window() const { return session_->Window(); }
  const WindowLayout& Layout() const { return layout_; }

 private:
  // SDL's next event into `event`, waiting no longer than `limit` ms where there is one
  // (nor than WindowSession::kSignalLookMs where no thread posts the signals' wake-up):
  // kTime once that has passed, kGone where SDL's events are gone (the display with them).
  enum class Waited { kEvent, kTime, kGone };
  Waited NextEvent(SDL_Event& event, std::optional<Uint32> limit);
  // The break and close signals that arrived, into `ready_`; looked at with every event.
  void TakeSignals();
  // The same for the error box: whether one arrived, which dismisses it.
  static bool SignalsDismiss();
  // What one SDL event comes to, into `ready_`.
  void Take(const SDL_Event& event);
  void TakeWindowEvent(const SDL_WindowEvent& event);
  void TakeKey(const SDL_Keysym& key);
  void TakeButton(const SDL_MouseButtonEvent& button);
  void TakeMotion(const SDL_MouseMotionEvent& motion);
  void TakeWheel(const SDL_MouseWheelEvent& wheel);
  // The option of the frame under the pixel (x, y), while a key is awaited.
  const Choice* ChoiceUnder(int x, int y) const;
  // The pointer is at (x, y), or out of the window: the option under it shows.
  void Hover(std::optional<std::pair<int, int>> at);
  // A click on the text, without a drag: on an option it types the option's keys; on
  // the text at a pause or the restart prompt it goes on, as Enter does.
  void Click(int x, int y);
  // Whether an event dismisses the error box; the rest it does as ever.
  bool DismissesBox(const SDL_Event& event);
  void Do(WindowCommand command);
  void Zoom(int steps);
  // The selected text, UTF-8; empty where nothing is selected.
  std::string SelectedUtf8();
  void CopySelection();
  // Moves the selection with its text as the frame's rows move up.
  void FollowText(const FrameChange& change);
  void Push(const std::vector<HostEvent>& events);
  // The event the console gets next, from `ready_`; a break during play is noted.
  HostEvent Deliver();
  // The font for the window's size and the zoom, and the layout in it.
  void Relayout();
  // The game is over: the end line shows, and the close keys close from now on. What
  // was typed before was meant for the game, and closes nothing.
  void ShowEnd();
  ViewState View() const;
  // The pointer's place in drawable pixels.
  int PixelX(int x) const { return int(std::floor(float(x) * session_->ScaleX())); }
  int PixelY(int y) const { return int(std::floor(float(y) * session_->ScaleY())); }
  bool CaretWanted() const;
  // How long a wait may last before the caret's next blink; none once it stays lit.
  std::optional<Uint32> BlinkWait() const;
  void Blink();
  // Draws the window, if anything changed, and shows it the first time.
  void Paint();
  // Makes one character ahead, while the game waits: the painter's own, then those of the
  // font the end line's layout will take (the game's end makes the buffer show above
  // it); false once there is nothing left to make.
  bool MakeAhead();

  std::unique_ptr<WindowSession> session_;
  std::unique_ptr<WindowPainter> painter_;
  std::unique_ptr<WindowPainter> ahead_;  // for the end's font, `ahead_pixels_`
  int ahead_pixels_ = 0;
  PixelSize ahead_for_{-1, -1};  // the drawable and the zoom it was chosen for
  int ahead_zoom_ = 0;
  WindowLayout layout_;
  PixelSize laid_out_;  // the drawable's size `layout_` is for
  BarMouse mouse_;
  CaretBlink blink_;
  std::deque<HostEvent> ready_;
  int zoom_ = 0;                // steps from the font that fits
  bool oversized_ = false;      // the window is being made smaller: nothing is drawn
  bool text_is_typing_ = true;  // the last key press was no Ctrl, Alt or Super chord
  bool selecting_ = false;      // the button is down on the text
  CellPosition pressed_;        // where
  int pressed_x_ = 0;           // and in pixels
  int pressed_y_ = 0;
  bool dragged_ = false;                        // it moved further than a click does: a selection, no click
  std::optional<std::pair<int, int>> pointer_;  // where the pointer is in the window
  int hovered_ = -1;                            // the first row of the option under it, or -1
  std::optional<Selection> selection_;          // in the frame's rows of text
  Frame blank_;                                 // what shows before the first frame: nothing
  const Frame* frame_ = &blank_;                // the frame presented last
  std::optional<std::string> error_;            // the error box's message, while it shows
  bool end_shown_ = false;                      // the end line shows; the close keys close
  bool destroyed_ = false;                      // another program destroyed the window
  bool opened_ = false;                         // the console has shown something: the window opens
  bool dirty_ = true;
  bool caret_dirty_ = false;  // only the caret blinked: its cell is drawn, not the frame
  bool shown_ = false;
  bool focused_ = false;
};

WindowHost::WindowHost(std::unique_ptr<WindowSession> session)
    : session_(std::move(session)),
      painter_(std::make_unique<WindowPainter>(session_->Renderer(), session_->Font(), session_->Kept())),
      blink_(SDL_GetTicks()) {
  blank_.vertical = {ConsoleWindow::kRows, ConsoleWindow::kRows, 0};
  blank_.horizontal = {ConsoleWindow::kColumns, ConsoleWindow::kColumns, 0};
  SetExitCodeIfDisplayLost(kExitBreakOrClose);  // the code of a game that stops in play
  Relayout();
}

void WindowHost::Relayout() {
  dirty_ = true;
  painter_->FrameLost();  // a new size is a new surface
  oversized_ = session_->Oversized();
  if (oversized_) return;  // the window's next size is laid out
  const PixelSize drawable = session_->Drawable();
  laid_out_ = drawable;
  const EndLine end = end_shown_ ? EndLine::kShown : EndLine::kNone;
  const int pixels = ZoomedPixels(session_->FittingFontPixels(drawable, end), zoom_);
  if (pixels != session_->FontPixels() && session_->UseFont(pixels)) {
    // The painter that made its characters ahead for this font, where there is one.
    std::unique_ptr<WindowPainter> painter =
        ahead_ && ahead_pixels_ == pixels
            ? std::move(ahead_)
            : std::make_unique<WindowPainter>(session_->Renderer(), session_->Font(), session_->Kept());
    painter->TakeTextTexture(*painter_);  // the text's texture, where it is large enough
    painter_ = std::move(painter);
    ahead_.reset();  // its font is gone with the one used before
  }
  layout_ = LayOutWindow(drawable, session_->Font().Cell(), session_->Bar(), end);
  ready_.push_back(HostEvent::Resize(layout_.view_rows, layout_.view_columns));
}

void WindowHost::ShowEnd() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) Take(event);
  std::deque<HostEvent> kept;
  for (const HostEvent& waiting : ready_) {
    if (waiting.type != HostEvent::Type::kKey && waiting.type != HostEvent::Type::kBreak)
      kept.push_back(waiting);
  }
  ready_ = std::move(kept);
  end_shown_ = true;
  Relayout();  // the font that shows the whole buffer above the end line
}

void WindowHost::Zoom(int steps) {
  const int zoom = steps == 0 ? 0 : ClampZoom(zoom_ + steps);
  if (zoom == zoom_) return;
  zoom_ = zoom;
  Relayout();
}

void WindowHost::Present(const Frame& frame, const FrameChange& change) {
  frame_ = &frame;
  painter_->Take(change);
  if (change.title) SDL_SetWindowTitle(Window(), Cp1251ToUtf8(frame.title).c_str());
  FollowText(change);
  Hover(pointer_);  // another frame, other options under the pointer
  opened_ = true;
  dirty_ = true;
}

void WindowHost::FollowText(const FrameChange& change) {
  if (!selection_ && !selecting_) return;
  if (change.afresh) {
    // Rows laid out anew: what was selected is not where it was.
    selection_.reset();
    selecting_ = false;
    return;
  }
  if (selection_) selection_ = Scrolled(*selection_, change.text_shift);
  pressed_.row -= change.text_shift;
  if (pressed_.row < 0) pressed_ = {0, 0};
  // A selection whose text is not as it was (gone out of the buffer, written over) is none.
  if (!selection_) return;
  for (int row = selection_->First().row; row <= selection_->Last().row; ++row) {
    if (row >= int(change.text_rows.size()) || change.text_rows[std::size_t(row)]) {
      selection_.reset();
      return;
    }
  }
}

std::string WindowHost::SelectedUtf8() {
  if (!selection_) return {};
  const Frame& frame = *frame_;
  return Cp1251ToUtf8(SelectedText(*selection_, [&frame](int row) {
    return row >= 0 && row < frame.TextRows() ? std::string(frame.Text(row)) : std::string();
  }));
}

void WindowHost::CopySelection() {
  if (!selection_) return;
  SDL_SetClipboardText(SelectedUtf8().c_str());
}

void WindowHost::Do(WindowCommand command) {
  switch (command) {
    case WindowCommand::kZoomIn: Zoom(1); break;
    case WindowCommand::kZoomOut: Zoom(-1); break;
    case WindowCommand::kZoomReset: Zoom(0); break;
    case WindowCommand::kFullScreen: session_->ToggleFullScreen(); break;
    case WindowCommand::kCopy: CopySelection(); break;
    case WindowCommand::kCopyAndClear:
      CopySelection();
      selection_.reset();
      dirty_ = true;
      break;
  }
}

HostEvent WindowHost::Deliver() {
  const HostEvent event = ready_.front();
  ready_.pop_front();
  return event;
}

ViewState WindowHost::View() const {
  const Frame& frame = *frame_;
  return {frame.top,
          frame.left,
          std::max(frame.vertical.shown, 1),
          std::max(frame.horizontal.shown, 1),
          std::max(frame.vertical.total, 1),
          std::max(frame.horizontal.total, 1)};
}

void WindowHost::Push(const std::vector<HostEvent>& events) {
  for (const HostEvent& event : events) ready_.push_back(event);
}

void WindowHost::TakeWindowEvent(const SDL_WindowEvent& event) {
  if (event.windowID != SDL_GetWindowID(Window())) return;
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: ready_.push_back(HostEvent::Close()); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // SDL tells of the size the window was given at start too, as X confirms it.
      if (oversized_ || session_->Drawable() != laid_out_) {
        Relayout();
      } else {
        painter_->FrameLost();
        dirty_ = true;
      }
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      painter_->FrameLost();
      dirty_ = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focused_ = true;
      blink_.Restart(SDL_GetTicks());
      dirty_ = true;
      break;
    case SDL_WINDOWEVENT_LEAVE: Hover(std::nullopt); break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focused_ = false;
      mouse_.Release();
      selecting_ = false;  // the button's release may go to another window
      dirty_ = true;
      break;
    default: break;
  }
}

WindowHost::Waited WindowHost::NextEvent(SDL_Event& event, std::optional<Uint32> limit) {
  if (!session_->Forwarding())
    limit = std::min(limit.value_or(WindowSession::kSignalLookMs), WindowSession::kSignalLookMs);
  if (!limit) return SDL_WaitEvent(&event) != 0 ? Waited::kEvent : Waited::kGone;
  // X's wait may end early with neither an event nor the time (input that made no
  // event): it is waited for again, unless SDL's events are gone altogether.
  const Uint32 until = SDL_GetTicks() + *limit;
  for (;;) {
    const Uint32 now = SDL_GetTicks();
    if (SDL_TICKS_PASSED(now, until)) return Waited::kTime;
    if (SDL_WaitEventTimeout(&event, int(until - now)) != 0) return Waited::kEvent;
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return Waited::kGone;
  }
}

void WindowHost::TakeSignals() {
  if (!posix::BreakOrClosePending()) return;
  while (const auto signalled = posix::TakeSignalEvent()) ready_.push_back(*signalled);
}

bool WindowHost::SignalsDismiss() {
  // A break or a close dismisses the box alike: take both, whichever came.
  bool signalled = false;
  while (posix::TakeSignalEvent()) signalled = true;
  return signalled;
}

void WindowHost::Take(const SDL_Event& event) {
  // Another program destroyed the window: it is closed, once.
  if (!destroyed_ && WindowDestroyed(event)) {
    destroyed_ = true;
    ready_.push_back(HostEvent::Close());
    return;
  }
  TakeSignals();
  if (event.type == session_->WakeEvent()) return;
  session_->Take(event);
  switch (event.type) {
    case SDL_QUIT: ready_.push_back(HostEvent::Close()); break;
    case SDL_WINDOWEVENT: TakeWindowEvent(event.window); break;
    case SDL_KEYDOWN: TakeKey(event.key.keysym); break;
    case SDL_TEXTINPUT:
      // Text that a chord brought (Alt+5, Ctrl+0) is not the player's typing.
      if (!text_is_typing_) break;
      for (const char key : TextInputKeys(event.text.text))
        ready_.push_back(HostEvent::Key(static_cast<unsigned char>(key)));
      blink_.Restart(SDL_GetTicks());
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TakeButton(event.button); break;
    case SDL_MOUSEMOTION: TakeMotion(event.motion); break;
    case SDL_MOUSEWHEEL: TakeWheel(event.wheel); break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      painter_->Forget();
      ahead_.reset();
      ahead_for_ = {-1, -1};  // made again
      dirty_ = true;
      break;
    default: break;
  }
}

void WindowHost::TakeKey(const SDL_Keysym& key) {
  text_is_typing_ = TypesText(key.mod);
  const TextSelected selected = selection_ ? TextSelected::kYes : TextSelected::kNo;
  if (const auto command = WindowCommandOf(key.sym, key.scancode, key.mod, selected)) {
    Do(*command);
    return;
  }
  // Escape first clears a selection, as it would in a terminal's window.
  if (key.sym == SDLK_ESCAPE && selection_ && text_is_typing_) {
    selection_.reset();
    dirty_ = true;
    return;
  }
  if (end_shown_ && ClosesFinishedWindowKey(key.sym, key.mod)) {
    ready_.push_back(HostEvent::Close());
    return;
  }
  if (const auto event = KeyPressEvent(key.sym, key.scancode, key.mod)) {
    ready_.push_back(*event);
    blink_.Restart(SDL_GetTicks());
  }
}

void WindowHost::TakeButton(const SDL_MouseButtonEvent& button) {
  if (button.button != SDL_BUTTON_LEFT) return;
  const int x = PixelX(button.x);
  const int y = PixelY(button.y);
  if (button.state == SDL_PRESSED) {
    if (layout_.view.Contains(x, y)) {
      // A press on the text starts a selection, and a click clears the one there was.
      selecting_ = true;
      dragged_ = false;
      pressed_x_ = x;
      pressed_y_ = y;
      pressed_ = CellAt(layout_, View(), x, y);
      if (selection_) dirty_ = true;
      selection_.reset();
      return;
    }
    Push(mouse_.Press(layout_, View(), x, y));
    if (mouse_.Dragging()) dirty_ = true;
    return;
  }
  // A drag that selected text makes it the X primary selection, which a middle click
  // pastes elsewhere, as X programs do.
  if (selecting_ && selection_ && session_->HasPrimarySelection()) {
    SDL_SetPrimarySelectionText(SelectedUtf8().c_str());
  }
  if (selecting_ && !dragged_) Click(x, y);
  selecting_ = false;
  if (mouse_.Dragging()) {
    mouse_.Release();
    dirty_ = true;
  }
}

void WindowHost::TakeMotion(const SDL_MouseMotionEvent& motion) {
  const int x = PixelX(motion.x);
  const int y = PixelY(motion.y);
  if (selecting_) {
    // A hand never holds still while it clicks: a few pixels of move are still a click.
    const int slop = int(std::lround(kClickSlopPoints * std::max(session_->ScaleX(), 1.0f)));
    if (!dragged_ && std::abs(x - pressed_x_) <= slop && std::abs(y - pressed_y_) <= slop) return;
    dragged_ = true;
    const CellPosition at = CellAt(layout_, View(), x, y);
    if (!selection_ && at == pressed_) return;
    if (selection_ && selection_->end == at) return;
    selection_ = Selection{pressed_, at};
    dirty_ = true;
    return;
  }
  if (mouse_.Dragging()) {
    Push(mouse_.Motion(layout_, View(), x, y));
    return;
  }
  Hover(std::pair(x, y));
}

const Choice* WindowHost::ChoiceUnder(int x, int y) const {
  if (frame_->state != FrameState::kWaiting || !layout_.view.Contains(x, y)) return nullptr;
  const CellPosition at = CellAt(layout_, View(), x, y);
  return frame_->ChoiceAt(at.row);
}

void WindowHost::Hover(std::optional<std::pair<int, int>> at) {
  pointer_ = at;
  const Choice* choice = at ? ChoiceUnder(at->first, at->second) : nullptr;
  const int hovered = choice != nullptr ? choice->first_row : -1;
  if (hovered == hovered_) return;
  hovered_ = hovered;
  dirty_ = true;
}

void WindowHost::Click(int x, int y) {
  if (frame_->state != FrameState::kWaiting || !layout_.view.Contains(x, y)) return;
  if (const Choice* choice = ChoiceUnder(x, y)) {
    for (const char key : choice->keys) ready_.push_back(HostEvent::Key(static_cast<unsigned char>(key)));
    return;
  }
  if (frame_->hint == WaitHint::kPause || frame_->hint == WaitHint::kRestart)
    ready_.push_back(HostEvent::Key(kKeyEnter));
}

void WindowHost::TakeWheel(const SDL_MouseWheelEvent& wheel) {
  const int flip = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
  const SDL_Keymod modifiers = SDL_GetModState();
  if ((modifiers & KMOD_CTRL) != 0) {
    // Ctrl with the wheel zooms, as in a browser: a notch a step.
    if (wheel.y != 0) Zoom(wheel.y * flip > 0 ? 1 : -1);
    return;
  }
  Push(WheelEvents(wheel.x * flip, wheel.y * flip, (modifiers & KMOD_SHIFT) != 0));
}

bool WindowHost::CaretWanted() const { return focused_ && frame_->state == FrameState::kWaiting; }

std::optional<Uint32> WindowHost::BlinkWait() const {
  const Uint32 now = SDL_GetTicks();
  if (!CaretWanted() || error_ || !blink_.Ticking(now)) return std::nullopt;
  return blink_.UntilTick(now);
}

void WindowHost::Blink() {
  if (blink_.Tick(SDL_GetTicks()) && CaretWanted()) caret_dirty_ = true;
}

void WindowHost::Paint() {
  if (!opened_ || window() == nullptr || oversized_) return;
  const Frame& frame = *frame_;
  PaintState state;
  state.caret = CaretWanted() && blink_.Shown() && !error_;
  state.vertical_drag = mouse_.Dragging(true);
  state.horizontal_drag = mouse_.Dragging(false);
  state.selection = selection_ ? &*selection_ : nullptr;
  // The option under the pointer shows inverse, as a selection does, where none is made.
  std::optional<Selection> hover;
  if (!selection_ && hovered_ >= 0 && frame.state == FrameState::kWaiting) {
    for (const Choice& choice : frame.choices) {
      if (choice.first_row != hovered_) continue;
      const int last = choice.first_row + choice.rows - 1;
      const int end = last < frame.TextRows() ? int(frame.Text(last).size()) - 1 : 0;
      hover = Selection{{choice.first_row, 0}, {last, std::max(end, 0)}};
      state.selection = &*hover;
    }
  }
  state.error = error_ ? &*error_ : nullptr;
  if (layout_.end_line.height > 0) {
    state.end_line = FinishedWindowLine(layout_.end_line.width / layout_.cell.width - 2);
  }
  if (!dirty_ && caret_dirty_ && shown_ && !error_) {
    caret_dirty_ = false;
    const PixelRect cell = painter_->DrawCursorCell(frame, layout_, state);
    if (cell.width == 0 || session_->UpdatePart(cell)) return;
    dirty_ = true;  // the renderer shows whole frames only
  }
  if (!dirty_) return;
  dirty_ = false;
  caret_dirty_ = false;
  if (!shown_) {
    // What is drawn into a window before X maps it is lost: the first frame is drawn once
    // it is mapped, straight into it, and the text kept for the frames after is made
    // once that shows.
    SDL_ShowWindow(Window());
    SDL_RaiseWindow(Window());
    shown_ = true;
    painter_->DrawAfresh(frame, layout_, state);
    painter_->Prepare(frame, layout_);
    return;
  }
  painter_->Draw(frame, layout_, state);
}

bool WindowHost::MakeAhead() {
  if (painter_->MakeNextGlyph()) return true;
  if (end_shown_ || oversized_) return false;
  if (ahead_for_ != laid_out_ || ahead_zoom_ != zoom_) {
    ahead_for_ = laid_out_;
    ahead_zoom_ = zoom_;
    ahead_.reset();
    const int pixels = ZoomedPixels(session_->FittingFontPixels(laid_out_, EndLine::kShown), zoom_);
    const ConsoleFont* font = pixels != session_->FontPixels() ? session_->FontAhead(pixels) : nullptr;
    if (font == nullptr) return false;  // the end keeps the font: nothing to make
    ahead_ = std::make_unique<WindowPainter>(session_->Renderer(), *font, session_->Kept());
    ahead_pixels_ = pixels;
  }
  return ahead_ && ahead_->MakeNextGlyph();
}

std::optional<HostEvent> WindowHost::PollEvent() {
  TakeSignals();
  while (ready_.empty()) {
    SDL_Event event;
    if (SDL_PollEvent(&event) == 0) break;
    Take(event);
  }
  if (ready_.empty()) return std::nullopt;
  return Deliver();
}

HostEvent WindowHost::WaitEvent(WaitKind kind) {
  // Once the game is over, a lost display ends it with the code it ends with anyway.
  if (kind == WaitKind::kFinished && window() != nullptr) SetExitCodeIfDisplayLost(window()->ExitCode());
  if (kind == WaitKind::kFinished && !end_shown_) ShowEnd();
  while (ready_.empty()) {
    Paint();
    // While the game waits for the player, the characters not shown yet are made ahead,
    // one between each look for an event, so that no key waits for them (once the game
    // is over no text comes that needs them).
    if (shown_ && kind != WaitKind::kFinished && MakeAhead()) {
      SDL_Event event;
      if (SDL_PollEvent(&event) != 0) Take(event);
      TakeSignals();
      continue;
    }
    // Either an event, or the time of the next blink.
    SDL_Event event;
    const std::optional<Uint32> blink = BlinkWait();
    const Uint32 blink_at = SDL_GetTicks() + blink.value_or(0);
    switch (NextEvent(event, blink)) {
      case Waited::kEvent: Take(event); break;
      case Waited::kTime:
        TakeSignals();
        if (blink && SDL_TICKS_PASSED(SDL_GetTicks(), blink_at)) Blink();
        break;
      case Waited::kGone: return HostEvent::Close();  // the display is gone
    }
  }
  const HostEvent event = Deliver();
  // Closing the window by a key, which the player may do at any time, once the game
  // reads none.
  if (kind == WaitKind::kFinished && ClosesFinishedWindow(event)) return HostEvent::Close();
  return event;
}

void WindowHost::ReportError(const RunTimeError& error) {
  const std::string message = FormatRunTimeError(error);
  error_ = std::string(message);
  posix::WriteAll(STDERR_FILENO, *error_ + "\n");
  SetExitCodeIfDisplayLost(window() != nullptr ? window()->ExitCode() : error.code);
  // The box stands over the text as it was left; the window opens for it if need be.
  opened_ = true;
  dirty_ = true;
  for (;;) {
    Paint();
    SDL_Event event;
    const Waited waited = NextEvent(event, std::nullopt);
    if (waited == Waited::kGone) break;
    if (waited == Waited::kTime ? SignalsDismiss() : DismissesBox(event)) break;
  }
  error_.reset();
  ready_.clear();  // what came while the box stood was for the box
}

bool WindowHost::DismissesBox(const SDL_Event& event) {
  if (WindowDestroyed(event) || SignalsDismiss()) return true;
  session_->Take(event);
  if (event.type == session_->WakeEvent()) return false;
  switch (event.type) {
    case SDL_QUIT: return true;
    case SDL_WINDOWEVENT:
      if (event.window.windowID == SDL_GetWindowID(Window()) && event.window.event == SDL_WINDOWEVENT_CLOSE) {
        return true;
      }
      TakeWindowEvent(event.window);
      return false;
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      if (const auto command = WindowCommandOf(key.sym, key.scancode, key.mod)) {
        if (command != WindowCommand::kCopy) Do(*command);
        return false;
      }
      if (KeyPressEvent(key.sym, key.scancode, key.mod) == HostEvent::Close()) return true;  // Alt+F4
      return DismissesErrorBox(key.sym) && (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button != SDL_BUTTON_LEFT) return false;
      return LayOutErrorBox(layout_, int(error_->size()))
          .button.Contains(PixelX(event.button.x), PixelY(event.button.y));
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: Take(event); return false;
    default: return false;
  }
}

}  // namespace

std::unique_ptr<ConsoleHost> OpenWindowHost() {
  posix::InstallSignals();
  std::string why;
  auto session = WindowSession::Open(why);
  if (!session) {
    posix::WriteAll(STDERR_FILENO,
                    "Кварбуня: окно не открылось (" + why + "), поэтому игра идет в текстовой консоли.\n");
    return nullptr;
  }
  return std::make_unique<WindowHost>(std::move(session));
}

SDL_Window* SdlWindowOf(const ConsoleHost& host) {
  const auto* window_host = dynamic_cast<const WindowHost*>(&host);
  return window_host != nullptr ? window_host->Window() : nullptr;
}

}  // namespace kvarbunya

namespace kvarbunya {

WindowTextArea TextAreaOf(const ConsoleHost& host) {
  const auto* window_host = dynamic_cast<const WindowHost*>(&host);
  if (window_host == nullptr) return {};
  const WindowLayout& layout = window_host->Layout();
  return {layout.text.x,      layout.text.y,     layout.cell.width,
          layout.cell.height, layout.end_line.y, layout.end_line.height};
}

}  // namespace kvarbunya
