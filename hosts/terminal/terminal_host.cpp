#include "hosts/terminal/terminal_host.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "console/close_keys.h"
#include "console/console_window.h"
#include "console/cp1251.h"
#include "console/runtime_error.h"
#include "console/story_text.h"
#include "hosts/posix/signals.h"
#include "hosts/posix/write_all.h"
#include "hosts/terminal/error_box.h"
#include "hosts/terminal/input.h"
#include "hosts/terminal/layout.h"
#include "hosts/terminal/painter.h"
#include "hosts/terminal/picture.h"
#include "hosts/terminal/reflow.h"
#include "hosts/terminal/session.h"
#include "hosts/terminal/terminal_kind.h"

namespace kvarbunya {

namespace {

bool WantsTerminal() {
  const char* term = std::getenv("TERM");
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && term != nullptr && *term != '\0' &&
         std::strcmp(term, "dumb") != 0;
}

std::string KeySequence(int code) {
  char* bound = keybound(code, 0);
  std::string sequence = bound != nullptr ? bound : "";
  std::free(bound);
  return sequence;
}

// What the host holds for each cell of the terminal: the picture shown, the one being
// painted, and a copy on its way between them.
constexpr std::size_t kPictureBytesPerCell = 3 * sizeof(GridCell);

class TerminalHost final : public ConsoleHost {
 public:
  explicit TerminalHost(std::unique_ptr<TerminalSession> session);
  ~TerminalHost() override;

  void LineWritten(const StoryLine&) override { wrapped_.FollowCursor(); }
  void WindowChanged() override { shown_ = false; }
  std::optional<HostEvent> PollEvent() override;
  HostEvent WaitEvent(WaitKind kind) override;
  void ReportError(const RunTimeError& error) override;

 private:
  std::optional<MouseAction> ReadMouse() const;
  // What a read comes to: none, one or (the wheel) several events, into `ready_`.
  void Take(const TerminalRead& read);
  // An event for the window; where the lines are wrapped, scrolling is the host's own.
  void Deliver(const HostEvent& event);
  // The wrapped view's position, settled; only where the layout is narrow.
  int WrappedTop();
  // Where the view stands, for the mouse on the scroll bars.
  ViewPosition Position();
  // The first wait of the finished state: what was typed before it is dropped.
  void StartFinished();
  // The window's text up to the cursor, kept to be left on the terminal at the end.
  void KeepStory();
  void LeaveStory();
  void Relayout();
  HostEvent ResizeEvent() const { return HostEvent::Resize(layout_.view_rows, layout_.view_columns); }
  // Brings the terminal up to date with the window, if it changed.
  void Paint();

  std::unique_ptr<TerminalSession> session_;
  TerminalPainter painter_;
  TerminalInputWait input_;
  FrameLayout layout_;
  std::deque<HostEvent> ready_;
  bool shown_ = false;
  std::string shown_title_;
  bool title_shown_ = false;
  std::optional<TerminalErrorBox> error_box_;
  WrappedView wrapped_;
  bool finished_seen_ = false;
  bool broke_ = false;              // a break was delivered during play
  std::vector<std::string> story_;  // CP1251 rows
  bool story_left_ = false;
};

TerminalHost::TerminalHost(std::unique_ptr<TerminalSession> session)
    : session_(std::move(session)),
      painter_(session_->Utf8()),
      input_(
          session_->InputFd(), posix::WakeFd(), session_->SequenceGapMs(), TerminalKeyDecoder(KeySequence),
          [keys = session_->Keys()]() -> std::optional<TerminalInput> {
            wint_t c = 0;
            const int result = wget_wch(keys, &c);
            if (result == ERR) return std::nullopt;
            const int value = static_cast<int>(c);
            return result == KEY_CODE_YES ? TerminalInput::KeyCode(value) : TerminalInput::Character(value);
          },
          [this] { return ReadMouse(); }),
      layout_(LayOutFrame(LINES, COLS)) {
  posix::SetStallEndCode(kExitBreakOrClose);
  ready_.push_back(ResizeEvent());  // the window learns how much of it shows
}

TerminalHost::~TerminalHost() {
  const posix::StallWatch watch;
  session_->Restore();
  LeaveStory();
}

void TerminalHost::KeepStory() {
  if (window() == nullptr) return;
  story_.clear();
  const int last = window()->CursorRow();
  for (int row = 0; row <= last; ++row) story_.push_back(window()->RowText(row));
  while (!story_.empty() && story_.back().empty()) story_.pop_back();
}

// After the alternate screen has gone, the story stays on the terminal's own screen,
// to be read and copied from its scrollback.
void TerminalHost::LeaveStory() {
  if (story_left_ || !session_->Restored() || isatty(session_->OutputFd()) != 1) return;
  story_left_ = true;
  std::string text;
  for (const std::string& row : story_) {
    for (const char c : row) AppendUtf8(text, Cp1251ToUnicode(static_cast<unsigned char>(c)).value_or(U'?'));
    text += '\n';
  }
  posix::WriteAll(session_->OutputFd(), text);  // a terminal gone keeps nothing anyway
}

int TerminalHost::WrappedTop() {
  const WrappedText text(*window(), layout_.view_columns);
  return wrapped_.Top(text, layout_.view_rows, window()->ScrolledRows());
}

ViewPosition TerminalHost::Position() {
  if (window() == nullptr) return {ConsoleWindow::kRows, 0};
  if (!layout_.narrow) return {ConsoleWindow::kRows, window()->ViewTop()};
  const WrappedText text(*window(), layout_.view_columns);
  return {text.Rows(), wrapped_.Top(text, layout_.view_rows, window()->ScrolledRows())};
}

void TerminalHost::Deliver(const HostEvent& event) {
  if (event.type == HostEvent::Type::kScroll && layout_.narrow && window() != nullptr) {
    const WrappedText text(*window(), layout_.view_columns);
    wrapped_.Scroll(event.scroll, text, layout_.view_rows, window()->ScrolledRows());
    shown_ = false;
    return;
  }
  if (event.type == HostEvent::Type::kClose) KeepStory();
  ready_.push_back(event);
}

void TerminalHost::StartFinished() {
  finished_seen_ = true;
  posix::SetStallEndCode(broke_ ? kExitBreakOrClose : kExitNormal);  // the game's own code from now on
  // Keys still on their way from before the game ended were meant for the game.
  std::deque<HostEvent> kept;
  for (const HostEvent& event : ready_) {
    if (event.type != HostEvent::Type::kKey && event.type != HostEvent::Type::kBreak) kept.push_back(event);
  }
  ready_ = std::move(kept);
  const std::size_t before = ready_.size();
  while (const auto read = input_.Poll()) Take(*read);
  for (std::size_t i = before; i < ready_.size();) {
    const HostEvent::Type type = ready_[i].type;
    if (type == HostEvent::Type::kKey || type == HostEvent::Type::kBreak) {
      ready_.erase(ready_.begin() + std::ptrdiff_t(i));
    } else {
      ++i;
    }
  }
}

std::optional<MouseAction> TerminalHost::ReadMouse() const {
  MEVENT report = {};
  if (getmouse(&report) != OK) return std::nullopt;
  MouseAction action;
  if (report.bstate & BUTTON4_PRESSED) {
    action.kind = MouseAction::Kind::kWheelUp;
  } else if (report.bstate & BUTTON5_PRESSED) {
    action.kind = MouseAction::Kind::kWheelDown;
  } else if (report.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) {
    action.kind = MouseAction::Kind::kPress;
  } else {
    return std::nullopt;
  }
  action.shift = (report.bstate & BUTTON_SHIFT) != 0;
  action.row = report.y;
  action.column = report.x;
  return action;
}

void TerminalHost::Relayout() {
  struct winsize size = {};
  if (ioctl(session_->OutputFd(), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    // Where the memory for the new size is not there, the frame keeps its old size.
    session_->Resize(size.ws_row, size.ws_col, kPictureBytesPerCell);
  }
  const bool was_narrow = layout_.narrow;
  layout_ = LayOutFrame(LINES, COLS);
  if (layout_.narrow && !was_narrow && window() != nullptr) wrapped_.StartAt(window()->ViewTop());
  wrapped_.FollowCursor();
  if (error_box_) error_box_->LayOut(LINES, COLS);
  painter_.StartAfresh();
  shown_ = false;
}

void TerminalHost::Take(const TerminalRead& read) {
  switch (read.kind) {
    case TerminalRead::Kind::kEvent: Deliver(read.event); break;
    case TerminalRead::Kind::kResize:
      Relayout();
      ready_.push_back(ResizeEvent());
      break;
    case TerminalRead::Kind::kSuspendKey: posix::SuspendJob(); break;
    case TerminalRead::Kind::kSuspend:
    case TerminalRead::Kind::kResume:
      // Back from a stop: the terminal may have changed its size meanwhile, and shows
      // whatever the shell left on it.
      if (read.kind == TerminalRead::Kind::kSuspend) {
        session_->Suspend();
        title_shown_ = false;  // the shell's title showed meanwhile
      } else {
        session_->Resume();
      }
      Relayout();
      ready_.push_back(ResizeEvent());
      break;
    case TerminalRead::Kind::kMouse:
      if (error_box_) {
        const ErrorBoxLayout& box = error_box_->Layout();
        if (read.mouse.kind == MouseAction::Kind::kPress && box.OnButton(read.mouse.row, read.mouse.column)) {
          ready_.push_back(HostEvent::Key(kKeyEnter));
        }
        break;
      }
      for (const HostEvent& event : MouseEvents(layout_, Position(), read.mouse)) Deliver(event);
      break;
  }
}

void TerminalHost::Paint() {
  if (shown_ || session_->Restored()) return;
  shown_ = true;
  // A new title goes first: it leaves with the picture's update, in its write.
  const std::string title = window() != nullptr ? std::string(window()->Title()) : std::string();
  if (!title_shown_ || title != shown_title_) {
    session_->SetTitle(title);
    shown_title_ = title;
    title_shown_ = true;
  }
  std::optional<int> wrapped_top;
  if (layout_.narrow && window() != nullptr) wrapped_top = WrappedTop();
  // curses writes until the terminal has taken it all, whatever signal comes meanwhile.
  const posix::StallWatch watch;
  painter_.Show(PaintPicture(LINES, COLS, window(), layout_, error_box_ ? &error_box_->Layout() : nullptr,
                             painter_.Utf8(), wrapped_top));
  KeepStory();
}

std::optional<HostEvent> TerminalHost::PollEvent() {
  if (session_->Restored()) return std::nullopt;
  while (ready_.empty()) {
    const auto read = input_.Poll();
    if (!read) return std::nullopt;
    Take(*read);
  }
  const HostEvent event = ready_.front();
  ready_.pop_front();
  if (event.type == HostEvent::Type::kBreak) broke_ = true;  // only play polls
  return event;
}

HostEvent TerminalHost::WaitEvent(WaitKind kind) {
  if (session_->Restored()) return HostEvent::Close();
  // A wait scrolls the view to the cursor, as the window's own view does; scrolling,
  // which would come back here, stays in the host where the lines are wrapped.
  if (kind != WaitKind::kFinished) wrapped_.FollowCursor();
  if (kind == WaitKind::kFinished && !finished_seen_) StartFinished();
  while (ready_.empty()) Take(input_.Wait([this] { Paint(); }));
  HostEvent event = ready_.front();
  ready_.pop_front();
  if (kind != WaitKind::kFinished && event.type == HostEvent::Type::kBreak && !error_box_) broke_ = true;
  if (kind == WaitKind::kFinished && ClosesFinishedWindow(event)) {
    KeepStory();
    event = HostEvent::Close();
  }
  return event;
}

void TerminalHost::ReportError(const RunTimeError& error) {
  const std::string message = FormatRunTimeError(error);
  posix::SetStallEndCode(error.code);
  const posix::StallWatch watch;
  if (!session_->Restored()) {
    error_box_.emplace(message, LINES, COLS);
    shown_ = false;
    Paint();
    while (!TerminalErrorBox::Dismisses(WaitEvent(WaitKind::kKey))) {
    }
    error_box_.reset();
    session_->Restore();
    LeaveStory();
  }
  std::string line(message);
  line += '\n';
  posix::WriteAll(STDERR_FILENO, line);
}

}  // namespace

std::unique_ptr<ConsoleHost> OpenTerminalHost() {
  if (!WantsTerminal()) return nullptr;
  posix::HandleSuspend();  // installs the signals too
  bool unknown_terminal = false;
  auto session = TerminalSession::Open(kPictureBytesPerCell, &unknown_terminal);
  if (!session) {
    if (unknown_terminal) {
      const std::string line =
          std::string("Кварбуня: терминал «") + PrintableTerm(std::getenv("TERM")) +
          "» здесь не описан (в terminfo его нет), поэтому игра идет в простой консоли.\n";
      posix::WriteAll(STDERR_FILENO, line);
    }
    return nullptr;
  }
  return std::make_unique<TerminalHost>(std::move(session));
}

}  // namespace kvarbunya
