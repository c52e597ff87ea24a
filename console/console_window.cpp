#include "console/console_window.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "console/runtime_error.h"
#include "console/story_text.h"
#include "console/version.h"

namespace kvarbunya {

namespace {
constexpr unsigned char kBlank = ' ';
constexpr std::size_t kCellCount = std::size_t{ConsoleWindow::kRows} * ConsoleWindow::kColumns;
constexpr std::uint8_t kOpensPassage = 1;
constexpr std::uint8_t kEchoed = 2;
}  // namespace

std::unique_ptr<char[]> AllocateBuffer(std::size_t size) {
  return std::unique_ptr<char[]>(new (std::nothrow) char[size]);
}

ConsoleWindow::ConsoleWindow(ConsoleHost& host, BufferAllocator allocate)
    : host_(host), allocate_(allocate), title_(kRunningTitle) {
  host_.window_ = this;
}

ConsoleWindow::~ConsoleWindow() { host_.window_ = nullptr; }

// The helpers every printed line passes through are inline: the libraries are built as
// position-independent code, where the compiler inlines no function that is not.
inline void ConsoleWindow::OpenIfNeeded() {
  if (!cells_) Open();
}

void ConsoleWindow::Open() {
  cells_ = allocate_(kCellCount);
  if (!cells_) throw RunTimeError{kErrorOutOfMemory, kUnitConsole, kOpOpenWindow};
  std::fill_n(cells_.get(), kCellCount, static_cast<char>(kBlank));
}

inline std::size_t ConsoleWindow::RowStart(int row) const {
  int stored = first_row_ + row;
  if (stored >= kRows) stored -= kRows;
  return std::size_t(stored) * kColumns;
}

inline char* ConsoleWindow::Row(int row) { return cells_.get() + RowStart(row); }
inline const char* ConsoleWindow::Row(int row) const { return cells_.get() + RowStart(row); }

unsigned char ConsoleWindow::Cell(int row, int column) const {
  if (!cells_) return kBlank;
  return static_cast<unsigned char>(Row(row)[column]);
}

std::string_view ConsoleWindow::RowView(int row) const {
  if (!cells_) return {};
  std::string_view text(Row(row), kColumns);
  const std::size_t end = text.find_last_not_of(' ');
  return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

inline void ConsoleWindow::NewLine() {
  cursor_column_ = 0;
  if (cursor_row_ < kRows - 1) {
    ++cursor_row_;
    return;
  }
  // Every row moves up one: the top row, blanked, becomes the last.
  std::fill_n(Row(0), kColumns, static_cast<char>(kBlank));
  marks_[std::size_t(first_row_)] = 0;
  if (++first_row_ == kRows) first_row_ = 0;
  ++scrolled_rows_;
}

inline void ConsoleWindow::PutChar(unsigned char c) {
  Row(cursor_row_)[cursor_column_] = static_cast<char>(c);
  if (++cursor_column_ == kColumns) NewLine();
}

// Steps the cursor back one cell, across a wrap onto the row above, and blanks it.
void ConsoleWindow::EraseBack() {
  if (cursor_column_ > 0) {
    --cursor_column_;
  } else if (cursor_row_ > 0) {
    --cursor_row_;
    cursor_column_ = kColumns - 1;
  } else {
    return;
  }
  Row(cursor_row_)[cursor_column_] = static_cast<char>(kBlank);
}

inline void ConsoleWindow::ScrollViewToCursor() {
  // A view of the whole buffer shows the cursor wherever it is.
  if (view_rows_ == kRows && view_columns_ == kColumns) return;
  if (cursor_row_ < view_top_) view_top_ = cursor_row_;
  if (cursor_row_ >= view_top_ + view_rows_) view_top_ = cursor_row_ - view_rows_ + 1;
  if (cursor_column_ < view_left_) view_left_ = cursor_column_;
  if (cursor_column_ >= view_left_ + view_columns_) view_left_ = cursor_column_ - view_columns_ + 1;
}

void ConsoleWindow::ScrollView(ScrollCommand command) {
  switch (command) {
    case ScrollCommand::kLineUp: --view_top_; break;
    case ScrollCommand::kLineDown: ++view_top_; break;
    case ScrollCommand::kPageUp: view_top_ -= view_rows_; break;
    case ScrollCommand::kPageDown: view_top_ += view_rows_; break;
    case ScrollCommand::kColumnLeft: --view_left_; break;
    case ScrollCommand::kColumnRight: ++view_left_; break;
    case ScrollCommand::kTop:
      view_top_ = 0;
      view_left_ = 0;
      break;
    case ScrollCommand::kBottom: view_top_ = kRows; break;
  }
  view_top_ = std::clamp(view_top_, 0, kRows - view_rows_);
  view_left_ = std::clamp(view_left_, 0, kColumns - view_columns_);
}

void ConsoleWindow::Resize(int rows, int columns) {
  const bool cursor_showed = cursor_row_ >= view_top_ && cursor_row_ < view_top_ + view_rows_ &&
                             cursor_column_ >= view_left_ && cursor_column_ < view_left_ + view_columns_;
  view_rows_ = std::clamp(rows, 1, kRows);
  view_columns_ = std::clamp(columns, 1, kColumns);
  if (cursor_showed) {
    // A view that showed the cursor shows it again, with as much of the text before it
    // as fits; one scrolled back stays where it is.
    view_top_ = cursor_row_ - view_rows_ + 1;
    view_left_ = cursor_column_ - view_columns_ + 1;
  }
  view_top_ = std::clamp(view_top_, 0, kRows - view_rows_);
  view_left_ = std::clamp(view_left_, 0, kColumns - view_columns_);
  ScrollViewToCursor();
}

bool ConsoleWindow::HandleWindowEvent(const HostEvent& event) {
  switch (event.type) {
    case HostEvent::Type::kKey: return false;
    case HostEvent::Type::kScroll:
      // The window's own view scrolls as ever; a flowed view scrolls in its own rows.
      ScrollView(event.scroll);
      if (presenter_.Flowed()) presenter_.Scroll(event.scroll, *this, waiting_ || finished_);
      break;
    case HostEvent::Type::kResize:
      Resize(event.rows, event.columns);
      presenter_.Resize(event.rows, event.columns);
      break;
    case HostEvent::Type::kBreak:
      if (!finished_) {
        broke_ = true;
        throw BreakPressed{};
      }
      break;
    case HostEvent::Type::kClose: throw WindowClosed{};
  }
  return true;
}

void ConsoleWindow::Enqueue(unsigned char key) {
  if (queued_ == kTypeAheadLimit) return;  // the queue is full: the key is dropped
  queue_[(queue_head_ + queued_) % kTypeAheadLimit] = key;
  ++queued_;
}

unsigned char ConsoleWindow::Dequeue() {
  const unsigned char key = queue_[queue_head_];
  queue_head_ = (queue_head_ + 1) % kTypeAheadLimit;
  --queued_;
  return key;
}

// Keys pressed while text prints go into the type-ahead queue; a break or a close
// acts at once.
inline void ConsoleWindow::TakePendingEvents() {
  while (const auto event = host_.PollEvent()) {
    if (!HandleWindowEvent(*event)) Enqueue(event->key);
  }
}

void ConsoleWindow::Present(FrameState state) {
  if (!host_.ShowsFrames()) return;
  const Frame& frame = presenter_.Make(*this, state);
  host_.Present(frame, presenter_.Change());
}

// The next key event, from the queue or from the host; window events are handled here.
HostEvent ConsoleWindow::NextEvent(WaitKind kind) {
  if (queued_ > 0) return HostEvent::Key(Dequeue());
  ScrollViewToCursor();
  presenter_.FollowCursor();
  waiting_ = true;
  Present(FrameState::kWaiting);
  for (;;) {
    const HostEvent event = host_.WaitEvent(kind);
    if (event.type == HostEvent::Type::kKey) {
      waiting_ = false;
      return event;
    }
    try {
      HandleWindowEvent(event);
      Present(FrameState::kWaiting);
    } catch (...) {
      waiting_ = false;
      throw;
    }
  }
}

// A wait is where one passage ends and the next begins.
void ConsoleWindow::StartWait(WaitHint hint, Asked asked) {
  hint_ = hint;
  const std::uint64_t line = scrolled_rows_ + std::uint64_t(cursor_row_);
  if (asked == Asked::kFirstTime) prompt_start_ = last_wait_line_;
  last_wait_line_ = line;
  if (cursor_column_ == 0) marks_[RowStart(cursor_row_) / kColumns] |= kOpensPassage;
}

bool ConsoleWindow::OpensPassage(int row) const {
  return (marks_[RowStart(row) / kColumns] & kOpensPassage) != 0;
}

bool ConsoleWindow::Echoed(int row) const { return (marks_[RowStart(row) / kColumns] & kEchoed) != 0; }

int ConsoleWindow::ExitCode() const {
  if (error_) return error_->code;
  if (finished_) return broke_ ? kExitBreakOrClose : kExitNormal;
  return kExitBreakOrClose;
}

void ConsoleWindow::WriteLine(const StoryLine& line) {
  const std::string_view text = line.cp1251;
  OpenIfNeeded();
  if (cursor_column_ == 0 && !text.empty() && text.size() < std::size_t{kColumns}) {
    // What nearly every line is: it starts a row and ends inside it.
    std::memcpy(Row(cursor_row_), text.data(), text.size());
  } else {
    // As PutChar for each character, a row's worth at a time.
    for (std::string_view rest = text; !rest.empty();) {
      const std::size_t room = std::size_t(kColumns - cursor_column_);
      const std::size_t count = std::min(room, rest.size());
      std::copy_n(rest.data(), count, Row(cursor_row_) + cursor_column_);
      rest.remove_prefix(count);
      cursor_column_ += static_cast<int>(count);
      if (cursor_column_ == kColumns) NewLine();
    }
  }
  NewLine();
  ScrollViewToCursor();
  presenter_.FollowCursor();
  host_.LineWritten(line);
  TakePendingEvents();
}

unsigned char ConsoleWindow::WaitForKey(WaitHint hint, Asked asked) {
  OpenIfNeeded();
  StartWait(hint, asked);
  return NextEvent(WaitKind::kKey).key;
}

std::string ConsoleWindow::ReadTypedLine(WaitHint hint, Asked asked) {
  OpenIfNeeded();
  StartWait(hint, asked);
  typed_.clear();
  for (;;) {
    const unsigned char key = NextEvent(WaitKind::kTypedLine).key;
    if (key == kKeyEnter) break;
    if (key == kKeyBackspace) {
      if (!typed_.empty()) {
        typed_.pop_back();
        EraseBack();
      }
    } else if (key >= 32 && typed_.size() < kTypedLineLimit) {
      typed_ += static_cast<char>(key);
      marks_[RowStart(cursor_row_) / kColumns] |= kEchoed;
      PutChar(key);
    }
    // Other control characters (Escape, Tab, Ctrl+letters) are ignored.
  }
  std::string line = std::move(typed_);
  typed_.clear();
  NewLine();
  ScrollViewToCursor();
  presenter_.FollowCursor();
  host_.LineWritten(StoryLine(line));
  return line;
}

void ConsoleWindow::RunFinishedState() {
  finished_ = true;
  title_ = "Игра окончена"_line;
  queued_ = 0;
  Present(FrameState::kFinished);
  for (;;) {
    const HostEvent event = host_.WaitEvent(WaitKind::kFinished);
    if (event.type == HostEvent::Type::kClose) return;
    if (event.type != HostEvent::Type::kKey) {
      HandleWindowEvent(event);
      Present(FrameState::kFinished);
    }
  }
}

void ConsoleWindow::ReportError(const RunTimeError& error) {
  error_ = error;
  waiting_ = false;
  Present(FrameState::kError);
  host_.ReportError(error);
}

}  // namespace kvarbunya
