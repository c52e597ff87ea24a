#include "hosts/win32/console_host.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/close_keys.h"
#include "console/console_window.h"
#include "console/runtime_error.h"
#include "console/story_text.h"
#include "hosts/win32/control.h"
#include "hosts/win32/keys.h"
#include "hosts/win32/layout.h"
#include "hosts/win32/painter.h"
#include "hosts/win32/text.h"

namespace kvarbunya {

namespace {

using win32::ConsoleGeometry;

static_assert(win32::kVkEscape == VK_ESCAPE && win32::kVkF10 == VK_F10 && win32::kVkPrior == VK_PRIOR &&
              win32::kVkCancel == VK_CANCEL && win32::kVkMenu == VK_MENU && win32::kVkDown == VK_DOWN);
static_assert(win32::kLeftCtrlPressed == LEFT_CTRL_PRESSED && win32::kRightAltPressed == RIGHT_ALT_PRESSED);

constexpr int kRows = ConsoleWindow::kRows;
constexpr int kColumns = ConsoleWindow::kColumns;
constexpr WORD kTextAttributes = win32::kTextAttributes;
static_assert(kTextAttributes ==
              (BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE | BACKGROUND_INTENSITY));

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

// The console's screen buffer through the Win32 calls, the costly ones counted.
class Win32Screen final : public win32::ScreenBuffer {
 public:
  explicit Win32Screen(Win32ConsoleCalls& calls) : calls_(calls) {}

  // The buffer written from now on; its caret keeps the size it has.
  void Use(HANDLE output) {
    output_ = output;
    CONSOLE_CURSOR_INFO cursor;
    if (GetConsoleCursorInfo(output_, &cursor)) caret_size_ = cursor.dwSize;
  }
  HANDLE Handle() const { return output_; }
  bool Info(CONSOLE_SCREEN_BUFFER_INFO& info) {
    ++calls_.buffer_info;
    return GetConsoleScreenBufferInfo(output_, &info) != FALSE;
  }

  std::optional<ConsoleGeometry> Geometry() override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!Info(info)) return std::nullopt;
    return ConsoleGeometry{info.dwSize.X,
                           info.dwSize.Y,
                           info.srWindow.Left,
                           info.srWindow.Top,
                           info.srWindow.Right - info.srWindow.Left + 1,
                           info.srWindow.Bottom - info.srWindow.Top + 1};
  }
  bool Write(const std::vector<win32::Cell>& cells, int columns, int left, int top) override {
    cells_.resize(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
      cells_[i].Char.UnicodeChar = static_cast<WCHAR>(cells[i].character);
      cells_[i].Attributes = cells[i].attributes;
    }
    const int rows = static_cast<int>(cells.size()) / columns;
    SMALL_RECT region = {static_cast<SHORT>(left), static_cast<SHORT>(top),
                         static_cast<SHORT>(left + columns - 1), static_cast<SHORT>(top + rows - 1)};
    ++calls_.output_writes;
    return WriteConsoleOutputW(output_, cells_.data(),
                               {static_cast<SHORT>(columns), static_cast<SHORT>(rows)}, {0, 0},
                               &region) != FALSE;
  }
  void MoveWindow(int left, int top, int columns, int rows) override {
    const SMALL_RECT view = {static_cast<SHORT>(left), static_cast<SHORT>(top),
                             static_cast<SHORT>(left + columns - 1), static_cast<SHORT>(top + rows - 1)};
    SetConsoleWindowInfo(output_, TRUE, &view);
  }
  void ShowCaret(bool shown, int column, int row) override {
    if (shown) SetConsoleCursorPosition(output_, {static_cast<SHORT>(column), static_cast<SHORT>(row)});
    const CONSOLE_CURSOR_INFO cursor = {caret_size_, shown ? TRUE : FALSE};
    SetConsoleCursorInfo(output_, &cursor);
  }
  void SetTitle(std::string_view cp1251) override { SetConsoleTitleW(Wide(cp1251).c_str()); }

 private:
  Win32ConsoleCalls& calls_;
  HANDLE output_ = INVALID_HANDLE_VALUE;
  DWORD caret_size_ = 25;
  std::vector<CHAR_INFO> cells_;
};

class Win32ConsoleHost : public ConsoleHost {
 public:
  Win32ConsoleHost(HANDLE input, HANDLE output, Win32ConsoleCalls* calls);
  ~Win32ConsoleHost() override;

  // The console is painted once a wait, from the frame: a printed line asks nothing.
  void LineWritten(const StoryLine&) override {}
  void Present(const Frame& frame, const FrameChange& change) override;
  std::optional<HostEvent> PollEvent() override;
  HostEvent WaitEvent(WaitKind kind) override;
  void ReportError(const RunTimeError& error) override;

 private:
  void OpenScreenBuffer();
  void FitScreenBuffer(bool terminal);
  // Tells the window the size of the console's view: always, or where it was not told
  // that size last.
  enum class Ask : std::uint8_t { kAlways, kIfNew };
  void AskResize(const win32::Placement& placement, Ask ask);
  void Take(const INPUT_RECORD& record);
  void ReadAvailable();
  void StartFinished();

  HANDLE input_;
  HANDLE original_output_;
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

  Win32ConsoleCalls own_calls_;
  Win32ConsoleCalls& calls_;
  Win32ConsoleCalls at_last_frame_;  // the counts as the last frame (or the opening) left them
  Win32Screen screen_;
  win32::Painter painter_;
  int asked_rows_ = 0;  // the size the window was last told
  int asked_columns_ = 0;
  std::string error_report_;  // CP1251
};

Win32ConsoleHost::Win32ConsoleHost(HANDLE input, HANDLE output, Win32ConsoleCalls* calls)
    : input_(input),
      original_output_(output),
      calls_(calls != nullptr ? *calls : own_calls_),
      screen_(calls_),
      painter_(screen_) {
  screen_.Use(output);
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
  // The window learns the console's size from the first event it takes.
  if (const auto placement = painter_.Measure()) AskResize(*placement, Ask::kAlways);
  at_last_frame_ = calls_;
}

Win32ConsoleHost::~Win32ConsoleHost() {
  if (title_saved_ && !owns_console_) SetConsoleTitleW(saved_title_.c_str());
  if (own_buffer_) {
    SetConsoleActiveScreenBuffer(original_output_);
    CloseHandle(screen_.Handle());
  } else {
    CONSOLE_CURSOR_INFO cursor = {25, TRUE};
    SetConsoleCursorInfo(original_output_, &cursor);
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
    screen_.Use(buffer);
    own_buffer_ = true;
    FitScreenBuffer(TerminalBacked());
  } else if (buffer != INVALID_HANDLE_VALUE) {
    CloseHandle(buffer);
  }
  const HANDLE output = screen_.Handle();
  SetConsoleTextAttribute(output, kTextAttributes);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (own_buffer_ && screen_.Info(info)) {
    // The whole buffer white, also where no text of the game ever goes.
    const DWORD count = DWORD(info.dwSize.X) * DWORD(info.dwSize.Y);
    DWORD done = 0;
    FillConsoleOutputAttribute(output, kTextAttributes, count, {0, 0}, &done);
    FillConsoleOutputCharacterW(output, L' ', count, {0, 0}, &done);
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
// Where the screen has no room for a whole row, the buffer is the window's size, and
// the text flows in it as in a terminal, with no scroll bar onto cells never written.
// In a terminal the buffer is the terminal's size, and the view is drawn in it. What the
// console refuses is left as the console has it (PlaceText copes).
void Win32ConsoleHost::FitScreenBuffer(bool terminal) {
  const HANDLE output = screen_.Handle();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!screen_.Info(info)) return;
  if (terminal) {
    SetConsoleScreenBufferSize(output, {static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
                                        static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)});
    return;
  }
  const COORD largest = GetLargestConsoleWindowSize(output);
  const SHORT width = static_cast<SHORT>(std::clamp<int>(largest.X, 1, kColumns));
  const SHORT height = static_cast<SHORT>(std::clamp<int>(largest.Y, 1, kRows));
  const COORD size = width < kColumns ? COORD{width, height} : COORD{kColumns, kRows};
  const SMALL_RECT small = {
      0, 0, static_cast<SHORT>(std::min<int>(info.srWindow.Right - info.srWindow.Left, width - 1)),
      static_cast<SHORT>(std::min<int>(info.srWindow.Bottom - info.srWindow.Top, height - 1))};
  SetConsoleWindowInfo(output, TRUE, &small);
  if (!SetConsoleScreenBufferSize(output, size)) return;
  const SMALL_RECT fit = {0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
  SetConsoleWindowInfo(output, TRUE, &fit);
}

void Win32ConsoleHost::AskResize(const win32::Placement& placement, Ask ask) {
  const bool asked = placement.view_rows == asked_rows_ && placement.view_columns == asked_columns_;
  if (ask == Ask::kIfNew && asked) return;
  asked_rows_ = placement.view_rows;
  asked_columns_ = placement.view_columns;
  pending_.push_back(HostEvent::Resize(asked_rows_, asked_columns_));
}

void Win32ConsoleHost::Present(const Frame& frame, const FrameChange& change) {
  if (!painter_.Paint(frame, change)) {
    const DWORD error = GetLastError();
    // A console that went away is the close, which the next event says; a console that
    // is there and refuses the text is the write's fault. The error report itself is
    // shown whatever the console does.
    if (control_.Closing() || ConsoleGone(error)) {
      input_lost_ = true;
    } else if (frame.state != FrameState::kError) {
      throw RunTimeError{kErrorWriteFault, kUnitConsole, kOpWriteLine};
    }
  } else if (painter_.Placed().view_rows != frame.rows || painter_.Placed().view_columns != frame.columns) {
    // The console changed its size with no event to say so.
    AskResize(painter_.Placed(), Ask::kIfNew);
  }
  ++calls_.frames;
  calls_.most_buffer_info =
      std::max(calls_.most_buffer_info, calls_.buffer_info - at_last_frame_.buffer_info);
  calls_.most_output_writes =
      std::max(calls_.most_output_writes, calls_.output_writes - at_last_frame_.output_writes);
  at_last_frame_ = calls_;
}

void Win32ConsoleHost::Take(const INPUT_RECORD& record) {
  if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
    // Painted whole: a console that changes its size may have lost what it showed. The
    // window is told its size even where it is the same, so that the frame comes.
    painter_.Forget();
    if (const auto placement = painter_.Measure()) AskResize(*placement, Ask::kAlways);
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

namespace {

std::unique_ptr<ConsoleHost> OpenOnStandardHandles(Win32ConsoleCalls* calls) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (input == nullptr || input == INVALID_HANDLE_VALUE || output == nullptr ||
      output == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode) || !GetConsoleMode(output, &mode)) {
    return nullptr;
  }
  return std::make_unique<Win32ConsoleHost>(input, output, calls);
}

}  // namespace

std::unique_ptr<ConsoleHost> OpenWin32ConsoleHost() { return OpenOnStandardHandles(nullptr); }

std::unique_ptr<ConsoleHost> OpenCountedWin32ConsoleHost(Win32ConsoleCalls& calls) {
  return OpenOnStandardHandles(&calls);
}

}  // namespace kvarbunya
