#include "hosts/terminal/terminal_host.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "console/close_keys.h"
#include "console/console_window.h"
#include "console/cp1251.h"
#include "console/frame.h"
#include "console/runtime_error.h"
#include "console/story_text.h"
#include "hosts/posix/signals.h"
#include "hosts/posix/write_all.h"
#include "hosts/terminal/error_box.h"
#include "hosts/terminal/input.h"
#include "hosts/terminal/layout.h"
#include "hosts/terminal/painter.h"
#include "hosts/terminal/picture.h"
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
// painted, and, as the terminal changes its size, the new room of one of them.
constexpr std::size_t kPictureBytesPerCell = 3 * sizeof(GridCell);

class TerminalHost final : public ConsoleHost {
 public:
  explicit TerminalHost(std::unique_ptr<TerminalSession> session);
  ~TerminalHost() override;

  void LineWritten(const StoryLine&) override {}
  void Present(const Frame& frame, const FrameChange& change) override;
  std::optional<HostEvent> PollEvent() override;
  HostEvent WaitEvent(WaitKind kind) override;
  void ReportError(const RunTimeError& error) override;

 private:
  std::optional<MouseAction> ReadMouse() const;
  // What a read comes to: none, one or (the wheel) several events, into `ready_`.
  void Take(const TerminalRead& read);
  // An event for the window.
  void Deliver(const HostEvent& event);
  // Where the view stands in the last frame, for the mouse on the scroll bar.
  ViewPosition Position() const;
  // The first wait of the finished state: what was typed before it is dropped.
  void StartFinished();
  // The window's text up to the cursor, flowed to the terminal's width, kept to be
  // left on the terminal at the end; kept where the window may go next.
  void KeepStory();
  void LeaveStory();
  void Relayout();
  HostEvent ResizeEvent() const { return HostEvent::Resize(layout_.view_rows, layout_.view_columns); }
  // Brings the terminal up to date with the last frame, if it is not shown yet.
  void Paint();

  std::unique_ptr<TerminalSession> session_;
  TerminalPainter painter_;
  TerminalPicture picture_{TerminalGrid(0, 0), std::nullopt};  // painted into for each update
  TerminalInputWait input_;
  FrameLayout layout_;
  std::deque<HostEvent> ready_;
  // The last frame presented, valid while the window is; shown_ once it is painted.
  const Frame* frame_ = nullptr;
  bool shown_ = false;
  // Since the last picture shown: how far the view's text moved, as the frames say,
  // and whether the title is to be set.
  ViewMove moved_;
  bool title_owed_ = true;
  std::optional<TerminalErrorBox> error_box_;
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
  try {
    story_ = StoryToLeave(*window(), COLS);
  } catch (const std::bad_alloc&) {
    // Out of memory on the way out: the story kept before, if any, is left instead.
  }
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

void TerminalHost::Present(const Frame& frame, const FrameChange& change) {
  moved_.Add(change);
  title_owed_ = title_owed_ || change.title;
  frame_ = &frame;
  shown_ = false;
}

ViewPosition TerminalHost::Position() const {
  if (window() == nullptr || frame_ == nullptr) return {ConsoleWindow::kRows, 0};
  return {frame_->vertical.total, frame_->vertical.position};
}

void TerminalHost::Deliver(const HostEvent& event) {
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
  layout_ = LayOutFrame(LINES, COLS);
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
        title_owed_ = true;  // the shell's title showed meanwhile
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
      if (frame_ != nullptr) {
        const std::vector<HostEvent> chosen = ChoiceEvents(layout_, *frame_, read.mouse);
        if (!chosen.empty()) {
          for (const HostEvent& event : chosen) Deliver(event);
          break;
        }
      }
      for (const HostEvent& event : MouseEvents(layout_, Position(), read.mouse)) Deliver(event);
      break;
  }
}

void TerminalHost::Paint() {
  if (shown_ || session_->Restored()) return;
  shown_ = true;
  const Frame* frame = window() != nullptr ? frame_ : nullptr;
  // A new title goes first: it leaves with the picture's update, in its write.
  if (title_owed_ && frame != nullptr) {
    session_->SetTitle(frame->title);
    title_owed_ = false;
  }
  // curses writes until the terminal has taken it all, whatever signal comes meanwhile.
  const posix::StallWatch watch;
  PaintPicture(picture_, LINES, COLS, frame, layout_, error_box_ ? &error_box_->Layout() : nullptr,
               painter_.Utf8());
  painter_.Show(picture_, moved_.Take());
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
  KeepStory();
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
