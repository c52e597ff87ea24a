#include "hosts/terminal/terminal_host.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "console/console_window.h"
#include "hosts/posix/signals.h"
#include "hosts/posix/write_all.h"
#include "hosts/terminal/error_box.h"
#include "hosts/terminal/input.h"
#include "hosts/terminal/layout.h"
#include "hosts/terminal/painter.h"
#include "hosts/terminal/picture.h"
#include "hosts/terminal/session.h"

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

class TerminalHost final : public ConsoleHost {
 public:
  explicit TerminalHost(std::unique_ptr<TerminalSession> session);

  void LineWritten(std::string_view) override {}
  void Show() override { shown_ = false; }
  std::optional<HostEvent> PollEvent() override;
  HostEvent WaitEvent(WaitKind kind) override;
  void ReportError(std::string_view message) override;

 private:
  std::optional<MouseAction> ReadMouse() const;
  // What a read comes to: none, one or (the wheel) several events, into `ready_`.
  void Take(const TerminalRead& read);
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
};

TerminalHost::TerminalHost(std::unique_ptr<TerminalSession> session)
    : session_(std::move(session)),
      painter_(session_->Utf8(), session_->OutputFd()),
      input_(session_->InputFd(), posix::WakeFd(), session_->SequenceGapMs(), TerminalKeyDecoder(KeySequence),
             [keys = session_->Keys()]() -> std::optional<TerminalInput> {
               wint_t c = 0;
               const int result = wget_wch(keys, &c);
               if (result == ERR) return std::nullopt;
               const int value = static_cast<int>(c);
               return result == KEY_CODE_YES ? TerminalInput::KeyCode(value) : TerminalInput::Character(value);
             },
             [this] { return ReadMouse(); }),
      layout_(LayOutFrame(LINES, COLS)) {
  ready_.push_back(ResizeEvent());  // the window learns how much of it shows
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
    resize_term(std::min<int>(size.ws_row, kMaxTerminalRows), std::min<int>(size.ws_col, kMaxTerminalColumns));
  }
  layout_ = LayOutFrame(LINES, COLS);
  if (error_box_) error_box_->LayOut(LINES, COLS);
  painter_.StartAfresh();
  shown_ = false;
}

void TerminalHost::Take(const TerminalRead& read) {
  switch (read.kind) {
    case TerminalRead::Kind::kEvent:
      ready_.push_back(read.event);
      break;
    case TerminalRead::Kind::kResize:
      Relayout();
      ready_.push_back(ResizeEvent());
      break;
    case TerminalRead::Kind::kSuspend:
    case TerminalRead::Kind::kResume:
      // Back from a stop: the terminal may have changed its size meanwhile, and shows
      // whatever the shell left on it.
      if (read.kind == TerminalRead::Kind::kSuspend) {
        session_->Suspend();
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
      const int view_top = window() != nullptr ? window()->ViewTop() : 0;
      const int view_left = window() != nullptr ? window()->ViewLeft() : 0;
      for (const HostEvent& event : MouseEvents(layout_, view_top, view_left, read.mouse)) ready_.push_back(event);
      break;
  }
}

void TerminalHost::Paint() {
  if (shown_ || session_->Restored()) return;
  shown_ = true;
  painter_.Show(PaintPicture(LINES, COLS, window(), layout_, error_box_ ? &error_box_->Layout() : nullptr,
                             painter_.Utf8()));
  const std::string title = window() != nullptr ? std::string(window()->Title()) : std::string();
  if (!title_shown_ || title != shown_title_) {
    session_->SetTitle(title);
    shown_title_ = title;
    title_shown_ = true;
  }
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
  return event;
}

HostEvent TerminalHost::WaitEvent(WaitKind) {
  if (session_->Restored()) return HostEvent::Close();
  while (ready_.empty()) Take(input_.Wait([this] { Paint(); }));
  const HostEvent event = ready_.front();
  ready_.pop_front();
  return event;
}

void TerminalHost::ReportError(std::string_view message) {
  if (!session_->Restored()) {
    error_box_.emplace(message, LINES, COLS);
    shown_ = false;
    Paint();
    while (!TerminalErrorBox::Dismisses(WaitEvent(WaitKind::kKey))) {
    }
    error_box_.reset();
    session_->Restore();
  }
  std::string line(message);
  line += '\n';
  posix::WriteAll(STDERR_FILENO, line);
}

}  // namespace

std::unique_ptr<ConsoleHost> OpenTerminalHost() {
  if (!WantsTerminal()) return nullptr;
  posix::HandleSuspend();  // installs the signals too
  auto session = TerminalSession::Open();
  if (!session) return nullptr;
  return std::make_unique<TerminalHost>(std::move(session));
}

}  // namespace kvarbunya
