#include "hosts/win32/console_host.h"

#include <windows.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "console/close_keys.h"
#include "console/console_window.h"
#include "console/runtime_error.h"
#include "console/story_text.h"
#include "hosts/win32/control.h"
#include "hosts/win32/keys.h"
#include "hosts/win32/layout.h"
#include "hosts/win32/text.h"

namespace kvarbunya {

namespace {

using win32::ConsoleGeometry;
using win32::Placement;

static_assert(win32::kVkEscape == VK_ESCAPE && win32::kVkF10 == VK_F10 && win32::kVkPrior == VK_PRIOR &&
              win32::kVkCancel == VK_CANCEL && win32::kVkMenu == VK_MENU && win32::kVkDown == VK_DOWN);
static_assert(win32::kLeftCtrlPressed == LEFT_CTRL_PRESSED && win32::kRightAltPressed == RIGHT_ALT_PRESSED);

constexpr int kRows = ConsoleWindow::kRows;
constexpr int kColumns = ConsoleWindow::kColumns;
// Black on bright white.
constexpr WORD kTextAttributes = BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE | BACKGROUND_INTENSITY;

win32::KeyRecord KeyRecordOf(const KEY_EVENT_RECORD& key) {
  return {key.bKeyDown != FALSE, key.wVirtualKeyCode, static_cast<char16_t>(key.uChar.UnicodeChar),
          key.dwControlKeyState};
}

std::wstring Wide(std::string_view cp1251) {
  const std::u16string text = win32::Cp1251ToUtf16(cp1251);
  return std::wstring(text.begin(), text.end());
}

// Whether a failed console call means the console is gone rather than a fault.
bool ConsoleGone(DWORD error) {
  return error == ERROR_INVALID_HANDLE || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ||
         error == ERROR_NO_DATA;
}

bool TerminalBacked();

class Win32ConsoleHost : public ConsoleHost {
 public:
  Win32ConsoleHost(HANDLE input, HANDLE output);
  ~Win32ConsoleHost() override;

  void LineWritten(const StoryLine& line) override;
  void WindowChanged() override { Paint(); }
  std::optional<HostEvent> PollEvent() override;
  HostEvent WaitEvent(WaitKind kind) override;
  void ReportError(const RunTimeError& error) override;

 private:
  void OpenScreenBuffer();
  void FitScreenBuffer(bool terminal);
  // Brings the console up to date; false when writing to it failed.
  bool Paint();
  void Take(const INPUT_RECORD& record);
  void ReadAvailable();
  void StartFinished();

  HANDLE input_;
  HANDLE original_output_;
  HANDLE output_;
  bool own_buffer_ = false;
  DWORD saved_input_mode_ = 0;
  bool owns_console_ = false;
  std::wstring saved_title_;
  bool title_saved_ = false;
  win32::ControlEvents control_;
  std::deque<HostEvent> pending_;
  bool input_lost_ = false;
  // Once the game is over and the keys typed before are gone: the close keys close.
  bool finished_seen_ = false;

  // What the console shows, to write only what changed.
  Placement placement_;
  std::vector<CHAR_INFO> cells_;
  std::vector<CHAR_INFO> shown_cells_;
  SMALL_RECT shown_region_ = {-1, -1, -1, -1};
  std::string shown_title_;
  bool title_shown_ = false;
  int resize_rows_ = 0;
  int resize_columns_ = 0;
  std::string error_report_;  // CP1251
};

Win32ConsoleHost::Win32ConsoleHost(HANDLE input, HANDLE output)
    : input_(input), original_output_(output), output_(output) {
  GetConsoleMode(input_, &saved_input_mode_);
  // Keys one at a time, no echo; Ctrl+C to the control handler; size changes reported.
  // Quick edit and insert mode stay as the player has them.
  SetConsoleMode(input_, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT |
                             (saved_input_mode_ &
                              (ENABLE_EXTENDED_FLAGS | ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE)));
  // Alone in the console: Windows opened it for the game (a double click).
  DWORD processes[2];
  owns_console_ = GetConsoleProcessList(processes, 2) == 1;
  std::wstring title(1024, L'\0');
  const DWORD length = GetConsoleTitleW(title.data(), static_cast<DWORD>(title.size()));
  if (length > 0 || GetLastError() == ERROR_SUCCESS) {
    title.resize(std::min<std::size_t>(length, title.size()));
    saved_title_ = title;
    title_saved_ = true;
  }
  OpenScreenBuffer();
}

Win32ConsoleHost::~Win32ConsoleHost() {
  if (title_saved_ && !owns_console_) SetConsoleTitleW(saved_title_.c_str());
  if (own_buffer_) {
    SetConsoleActiveScreenBuffer(original_output_);
    CloseHandle(output_);
  } else {
    CONSOLE_CURSOR_INFO cursor = {25, TRUE};
    SetConsoleCursorInfo(output_, &cursor);
  }
  SetConsoleMode(input_, saved_input_mode_);
  if (!error_report_.empty()) {
    // The report stays readable in the console the shell gets back.
    const std::wstring line = Wide(error_report_) + L"\r\n";
    DWORD written = 0;
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (!WriteConsoleW(error, line.c_str(), static_cast<DWORD>(line.size()), &written, nullptr)) {
      const std::string utf8 = win32::Cp1251ToUtf8(error_report_) + "\n";
      WriteFile(error, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    }
  }
}

// A screen buffer of the game's own, so that the shell's text and its buffer size are
// left as they were; where the console offers none, its own buffer is written to.
void Win32ConsoleHost::OpenScreenBuffer() {
  HANDLE buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (buffer != INVALID_HANDLE_VALUE && SetConsoleActiveScreenBuffer(buffer)) {
    output_ = buffer;
    own_buffer_ = true;
    FitScreenBuffer(TerminalBacked());
  } else if (buffer != INVALID_HANDLE_VALUE) {
    CloseHandle(buffer);
  }
  SetConsoleTextAttribute(output_, kTextAttributes);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(output_, &info)) {
    // The whole buffer white, also where no text of the game ever goes.
    const DWORD count = DWORD(info.dwSize.X) * DWORD(info.dwSize.Y);
    DWORD done = 0;
    if (own_buffer_) {
      FillConsoleOutputAttribute(output_, kTextAttributes, count, {0, 0}, &done);
      FillConsoleOutputCharacterW(output_, L' ', count, {0, 0}, &done);
    }
  }
}

// A console with no window of its own shows its text in a terminal (Wine on a Unix
// terminal; Windows Terminal's pseudo console, whose window is hidden): it has no scroll
// bars, and shows only as much of a buffer as the terminal has room for.
bool TerminalBacked() {
  HWND console = GetConsoleWindow();
  return console == nullptr || !IsWindowVisible(console);
}

// 117 x 40, the window as large as the screen allows up to that. A window may not be
// larger than its buffer: it is made small first, then the buffer set, then it grows.
// In a terminal the buffer is the terminal's size, and the view is drawn in it. What the
// console refuses is left as the console has it (PlaceText copes).
void Win32ConsoleHost::FitScreenBuffer(bool terminal) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output_, &info)) return;
  if (terminal) {
    SetConsoleScreenBufferSize(output_, {static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
                                         static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)});
    return;
  }
  const COORD largest = GetLargestConsoleWindowSize(output_);
  const SHORT width = static_cast<SHORT>(std::clamp<int>(largest.X, 1, kColumns));
  const SHORT height = static_cast<SHORT>(std::clamp<int>(largest.Y, 1, kRows));
  const SMALL_RECT small = {
      0, 0, static_cast<SHORT>(std::min<int>(info.srWindow.Right - info.srWindow.Left, width - 1)),
      static_cast<SHORT>(std::min<int>(info.srWindow.Bottom - info.srWindow.Top, height - 1))};
  SetConsoleWindowInfo(output_, TRUE, &small);
  if (!SetConsoleScreenBufferSize(output_, {static_cast<SHORT>(kColumns), static_cast<SHORT>(kRows)})) return;
  const SMALL_RECT fit = {0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
  SetConsoleWindowInfo(output_, TRUE, &fit);
}

bool Win32ConsoleHost::Paint() {
  const ConsoleWindow* shown = window();
  if (shown == nullptr) return true;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output_, &info)) return false;
  const ConsoleGeometry geometry = {info.dwSize.X,
                                    info.dwSize.Y,
                                    info.srWindow.Left,
                                    info.srWindow.Top,
                                    info.srWindow.Right - info.srWindow.Left + 1,
                                    info.srWindow.Bottom - info.srWindow.Top + 1};
  placement_ = win32::PlaceText(geometry, kRows, kColumns);
  if (placement_.view_rows != shown->ViewRows() || placement_.view_columns != shown->ViewColumns()) {
    // The window learns its view's size from the next event.
    if (resize_rows_ != placement_.view_rows || resize_columns_ != placement_.view_columns) {
      resize_rows_ = placement_.view_rows;
      resize_columns_ = placement_.view_columns;
      pending_.push_back(HostEvent::Resize(resize_rows_, resize_columns_));
    }
  }

  // The cells: the whole buffer, or the view at the console window's place.
  const int rows = placement_.whole_buffer ? kRows : std::min(placement_.view_rows, shown->ViewRows());
  const int columns =
      placement_.whole_buffer ? kColumns : std::min(placement_.view_columns, shown->ViewColumns());
  const int first_row = placement_.whole_buffer ? 0 : shown->ViewTop();
  const int first_column = placement_.whole_buffer ? 0 : shown->ViewLeft();
  cells_.resize(std::size_t(rows) * std::size_t(columns));
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      CHAR_INFO& cell = cells_[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
      cell.Char.UnicodeChar =
          static_cast<WCHAR>(win32::Cp1251ToUtf16(shown->Cell(first_row + row, first_column + column)));
      cell.Attributes = kTextAttributes;
    }
  }
  SMALL_RECT region = {static_cast<SHORT>(placement_.left), static_cast<SHORT>(placement_.top),
                       static_cast<SHORT>(placement_.left + columns - 1),
                       static_cast<SHORT>(placement_.top + rows - 1)};
  const bool same_region = region.Left == shown_region_.Left && region.Top == shown_region_.Top &&
                           region.Right == shown_region_.Right && region.Bottom == shown_region_.Bottom;
  const bool same_cells =
      same_region && shown_cells_.size() == cells_.size() &&
      std::equal(cells_.begin(), cells_.end(), shown_cells_.begin(),
                 [](const CHAR_INFO& a, const CHAR_INFO& b) {
                   return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
                 });
  if (!same_cells) {
    SMALL_RECT written = region;
    if (!WriteConsoleOutputW(output_, cells_.data(), {static_cast<SHORT>(columns), static_cast<SHORT>(rows)},
                             {0, 0}, &written)) {
      return false;
    }
    shown_cells_ = cells_;
    shown_region_ = region;
  }

  if (placement_.whole_buffer) {
    // The console's window is the view.
    const SHORT left =
        static_cast<SHORT>(std::clamp(shown->ViewLeft(), 0, kColumns - placement_.view_columns));
    const SHORT top = static_cast<SHORT>(std::clamp(shown->ViewTop(), 0, kRows - placement_.view_rows));
    if (info.srWindow.Left != left || info.srWindow.Top != top) {
      const SMALL_RECT view = {left, top, static_cast<SHORT>(left + placement_.view_columns - 1),
                               static_cast<SHORT>(top + placement_.view_rows - 1)};
      SetConsoleWindowInfo(output_, TRUE, &view);
    }
  }

  // The caret, at the cursor while a key is awaited and the cursor is in view.
  const int cursor_row = shown->CursorRow() - first_row;
  const int cursor_column = shown->CursorColumn() - first_column;
  const bool in_view =
      placement_.whole_buffer
          ? (shown->CursorRow() >= shown->ViewTop() &&
             shown->CursorRow() < shown->ViewTop() + placement_.view_rows &&
             shown->CursorColumn() >= shown->ViewLeft() &&
             shown->CursorColumn() < shown->ViewLeft() + placement_.view_columns)
          : (cursor_row >= 0 && cursor_row < rows && cursor_column >= 0 && cursor_column < columns);
  CONSOLE_CURSOR_INFO cursor = {25, FALSE};
  GetConsoleCursorInfo(output_, &cursor);
  const BOOL visible = shown->Waiting() && !shown->Finished() && in_view ? TRUE : FALSE;
  if (visible) {
    SetConsoleCursorPosition(output_, {static_cast<SHORT>(placement_.left + cursor_column),
                                       static_cast<SHORT>(placement_.top + cursor_row)});
  }
  if (cursor.bVisible != visible) {
    cursor.bVisible = visible;
    SetConsoleCursorInfo(output_, &cursor);
  }

  if (!title_shown_ || shown->Title() != shown_title_) {
    shown_title_ = std::string(shown->Title());
    title_shown_ = true;
    SetConsoleTitleW(Wide(shown_title_).c_str());
  }
  return true;
}

void Win32ConsoleHost::LineWritten(const StoryLine&) {
  if (Paint()) return;
  if (control_.Closing() || ConsoleGone(GetLastError())) throw WindowClosed{};
  throw RunTimeError{kErrorWriteFault, kUnitConsole, kOpWriteLine};
}

void Win32ConsoleHost::Take(const INPUT_RECORD& record) {
  if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
    // Drawn afresh: a console that changes its size may have lost what it showed.
    shown_region_ = {-1, -1, -1, -1};
    if (window() == nullptr) return;
    Paint();
    pending_.push_back(HostEvent::Resize(placement_.view_rows, placement_.view_columns));
    return;
  }
  if (record.EventType != KEY_EVENT) return;  // focus, menu and mouse events
  const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  const win32::KeyRecord mapped = KeyRecordOf(key);
  if (finished_seen_) {
    const auto event = win32::MapFinishedKey(mapped);
    if (event && ClosesFinishedWindow(*event)) {
      pending_.push_back(HostEvent::Close());
      return;
    }
  }
  const auto event = win32::MapKey(mapped);
  if (!event) return;
  const int repeat = event->type == HostEvent::Type::kBreak ? 1 : std::max<int>(key.wRepeatCount, 1);
  for (int i = 0; i < repeat; ++i) pending_.push_back(*event);
}

void Win32ConsoleHost::ReadAvailable() {
  for (;;) {
    DWORD count = 0;
    if (!GetNumberOfConsoleInputEvents(input_, &count)) {
      input_lost_ = true;
      return;
    }
    if (count == 0) return;
    INPUT_RECORD records[32];
    DWORD read = 0;
    if (!ReadConsoleInputW(input_, records, std::min<DWORD>(count, 32), &read)) {
      input_lost_ = true;
      return;
    }
    for (DWORD i = 0; i < read; ++i) Take(records[i]);
  }
}

std::optional<HostEvent> Win32ConsoleHost::PollEvent() {
  if (control_.Closing() || input_lost_) return HostEvent::Close();
  if (control_.TakeBreak()) {
    return finished_seen_ && ClosesFinishedWindow(HostEvent::Break()) ? HostEvent::Close()
                                                                      : HostEvent::Break();
  }
  if (pending_.empty()) ReadAvailable();
  if (pending_.empty()) return input_lost_ ? std::optional(HostEvent::Close()) : std::nullopt;
  const HostEvent event = pending_.front();
  pending_.pop_front();
  return event;
}

// Keys still on their way from before the game ended were meant for the game: they
// are read as they were typed, and none of them closes the window.
void Win32ConsoleHost::StartFinished() {
  ReadAvailable();
  control_.TakeBreak();
  std::deque<HostEvent> kept;
  for (const HostEvent& event : pending_) {
    if (event.type != HostEvent::Type::kKey && event.type != HostEvent::Type::kBreak) kept.push_back(event);
  }
  pending_ = std::move(kept);
  finished_seen_ = true;
}

HostEvent Win32ConsoleHost::WaitEvent(WaitKind kind) {
  if (kind == WaitKind::kFinished && !finished_seen_) StartFinished();
  for (;;) {
    if (const auto event = PollEvent()) return *event;
    HANDLE handles[2] = {input_, control_.WakeHandle()};
    if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_FAILED) return HostEvent::Close();
  }
}

void Win32ConsoleHost::ReportError(const RunTimeError& error) {
  const std::string message = FormatRunTimeError(error);
  const std::wstring text = Wide(message);
  const int answer = MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
  if (answer == 0 || !owns_console_) error_report_ = std::string(message);
}

}  // namespace

std::unique_ptr<ConsoleHost> OpenWin32ConsoleHost() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (input == nullptr || input == INVALID_HANDLE_VALUE || output == nullptr ||
      output == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode) || !GetConsoleMode(output, &mode)) {
    return nullptr;
  }
  return std::make_unique<Win32ConsoleHost>(input, output);
}

}  // namespace kvarbunya
