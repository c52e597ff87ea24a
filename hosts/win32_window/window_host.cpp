#include "hosts/win32_window/window_host.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/close_keys.h"
#include "console/console_window.h"
#include "console/frame.h"
#include "console/runtime_error.h"
#include "console/scroll_bar.h"
#include "console/story_text.h"
#include "hosts/win32/text.h"
#include "hosts/win32_window/clipboard.h"
#include "hosts/win32_window/font.h"
#include "hosts/win32_window/keys.h"
#include "hosts/win32_window/layout.h"
#include "hosts/win32_window/painter.h"
#include "hosts/win32_window/pointer.h"

namespace kvarbunya {

namespace {

using namespace win32_window;

static_assert(kVkCancel == VK_CANCEL && kVkPause == VK_PAUSE && kVkPrior == VK_PRIOR && kVkDown == VK_DOWN &&
              kVkInsert == VK_INSERT && kVkNumpad0 == VK_NUMPAD0 && kVkAdd == VK_ADD &&
              kVkSubtract == VK_SUBTRACT && kVkF4 == VK_F4 && kVkF10 == VK_F10 && kVkF11 == VK_F11 &&
              kVkOemPlus == VK_OEM_PLUS && kVkOemMinus == VK_OEM_MINUS);

constexpr const wchar_t* kClassName = L"KvarbunyaWindow";
constexpr const wchar_t* kProgramName = L"Кварбуня";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL;
constexpr int kWheelNotch = WHEEL_DELTA;
// The least size the window is made, in points at 96 dots per inch.
constexpr int kSmallestWidth = 240;
constexpr int kSmallestHeight = 160;

std::wstring Wide(std::string_view utf8) {
  std::wstring wide;
  if (utf8.empty()) return wide;
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  wide.resize(std::size_t(length));
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
  return wide;
}

std::wstring WideFromCp1251(std::string_view cp1251) {
  const std::u16string text = win32::Cp1251ToUtf16(cp1251);
  return std::wstring(text.begin(), text.end());
}

std::string Utf8(std::wstring_view wide) {
  std::string utf8;
  if (wide.empty()) return utf8;
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  utf8.resize(std::size_t(length));
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), length, nullptr, nullptr);
  return utf8;
}

// Whether a standard handle leads somewhere: a pipe or a file a script reads, or the
// console (or, under Wine, the terminal) the program was started from.
bool LeadsSomewhere(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(handle);
  return type == FILE_TYPE_PIPE || type == FILE_TYPE_DISK || type == FILE_TYPE_CHAR;
}

void WriteTo(HANDLE handle, std::string_view utf8) {
  DWORD written = 0;
  WriteFile(handle, utf8.data(), DWORD(utf8.size()), &written, nullptr);
}

// A line for whoever looks: standard error where it leads somewhere, and the debugger.
void Log(std::string_view utf8) {
  const std::string line = "Кварбуня: " + std::string(utf8) + "\n";
  if (HANDLE error = GetStdHandle(STD_ERROR_HANDLE); LeadsSomewhere(error)) WriteTo(error, line);
  OutputDebugStringW(Wide(line).c_str());
}

// The functions of newer Windows for the screen's density, where there are any: the
// program runs on Windows 7 too, where the system's density is every window's.
template <typename Function>
Function User32(const char* name) {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  // Through void (*)(void), which every function pointer type may be cast to and from.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

int DpiOf(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto get_dpi = User32<GetDpiForWindowFunction>("GetDpiForWindow");
  if (get_dpi != nullptr && window != nullptr) {
    if (const UINT dpi = get_dpi(window); dpi > 0) return int(dpi);
  }
  HDC dc = GetDC(window);
  const int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
  if (dc != nullptr) ReleaseDC(window, dc);
  return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

int MetricAt(int index, int dpi) {
  using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
  static const auto metric = User32<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
  if (metric != nullptr) return metric(index, UINT(dpi));
  return GetSystemMetrics(index);
}

// The window's size for a client area of `client` with both scroll bars.
PixelSize WindowSizeFor(PixelSize client, int dpi) {
  using AdjustForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjust = User32<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
  RECT rect = {0, 0, client.width + MetricAt(SM_CXVSCROLL, dpi), client.height + MetricAt(SM_CYHSCROLL, dpi)};
  if (adjust == nullptr || !adjust(&rect, kStyle, FALSE, 0, UINT(dpi)))
    AdjustWindowRectEx(&rect, kStyle, FALSE, 0);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

bool KeyHeld(int virtual_key) { return (GetKeyState(virtual_key) & 0x8000) != 0; }

KeyPress KeyPressOf(WPARAM virtual_key, bool system, LPARAM flags) {
  KeyPress key;
  key.virtual_key = static_cast<std::uint16_t>(virtual_key);
  key.ctrl = KeyHeld(VK_CONTROL);
  // The context bit of a system key is Alt held.
  key.alt = KeyHeld(VK_MENU) || (system && (flags & (LPARAM{1} << 29)) != 0);
  key.shift = KeyHeld(VK_SHIFT);
  key.windows = KeyHeld(VK_LWIN) || KeyHeld(VK_RWIN);
  return key;
}

class Win32WindowHost final : public ConsoleHost {
 public:
  explicit Win32WindowHost(std::wstring face) : font_(std::move(face)) {}
  ~Win32WindowHost() override;

  // Registers the class and makes the window, hidden until the first frame.
  bool Create(std::string& why);

  void LineWritten(const StoryLine&) override {}
  void Present(const Frame& frame, const FrameChange& change) override;
  std::optional<HostEvent> PollEvent() override;
  HostEvent WaitEvent(WaitKind kind) override;
  void ReportError(const RunTimeError& error) override;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(HWND handle, UINT message, WPARAM wparam, LPARAM lparam);
  // Dispatches one message; waits for one where `wait`. False where none came.
  bool Pump(bool wait);

  // The first size: the whole buffer at the opening font where the screen allows, down
  // to the readable one; within the screen's work area.
  void SizeWindow();
  // The font for the window's size and the zoom, and the layout in it; the console
  // learns a new size in cells.
  void Relayout();
  void Zoom(int steps);
  // The game is over: the end line shows, and the close keys close from now on. What
  // was typed before was meant for the game, and closes nothing.
  void ShowEnd();
  void ToggleFullScreen();
  void Copy(bool clear);
  void Do(WindowCommand command);

  void OnKey(WPARAM virtual_key, LPARAM flags, bool system, bool& handled);
  void OnCharacter(WPARAM character, LPARAM flags);
  void OnScroll(int bar, WPARAM wparam);
  void OnWheel(int delta, bool sideways, WPARAM keys);
  void OnButtonDown(int x, int y);
  void OnButtonUp();
  void OnMouseMove(int x, int y);
  bool OnSetCursor();
  void OnPaint();

  // An event for the console; in the finished state, a close key closes (its
  // `repeat`, the key held down, does nothing).
  void PushInput(const HostEvent& event, bool repeat = false);
  void Push(const HostEvent& event) { ready_.push_back(event); }
  HostEvent Deliver();

  // Where the view stands: the frame's own, or where a scroll bar took it meanwhile.
  ViewCorner Corner() const;
  void UpdateScrollBars();
  void UpdateCaret();
  void SetHoverRow(std::optional<int> row);
  std::optional<int> RowUnder(int x, int y) const;
  void Invalidate() {
    if (window_ != nullptr) InvalidateRect(window_, nullptr, FALSE);
  }

  HWND window_ = nullptr;
  bool registered_ = false;
  bool destroying_ = false;  // the host destroys the window itself
  bool gone_ = false;        // the window is no more: every wait is a close
  bool shown_ = false;
  ConsoleFont font_;
  WindowPainter painter_;
  TextLayout layout_;
  PixelSize client_;
  int dpi_ = USER_DEFAULT_SCREEN_DPI;
  int zoom_ = 0;  // steps from the chosen size
  int told_rows_ = 0;
  int told_columns_ = 0;
  bool end_shown_ = false;
  const Frame* frame_ = nullptr;
  std::optional<ViewCorner> moved_;  // where the scroll bars took the view since the frame
  std::deque<HostEvent> ready_;

  // The mouse.
  bool button_down_ = false;
  bool dragging_ = false;
  bool cleared_ = false;  // the press cleared a selection: it chooses nothing
  POINT pressed_ = {};
  TextCell pressed_cell_;
  std::optional<Selection> selection_;
  std::optional<POINT> pointer_;  // where the pointer is over the client area
  std::optional<int> hover_row_;  // the text's row under it
  bool tracking_leave_ = false;
  int wheel_rest_ = 0;
  int sideways_rest_ = 0;
  int zoom_rest_ = 0;

  // The caret.
  bool focused_ = false;
  bool caret_made_ = false;
  bool caret_shown_ = false;
  PixelSize caret_cell_;

  // Full screen, and the window as it was before.
  bool full_screen_ = false;
  LONG style_before_ = 0;
  WINDOWPLACEMENT placement_before_ = {};
};

Win32WindowHost::~Win32WindowHost() {
  if (window_ != nullptr) {
    destroying_ = true;
    DestroyWindow(window_);
  }
  if (registered_) UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
}

bool Win32WindowHost::Create(std::string& why) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW type = {};
  type.cbSize = sizeof(type);
  type.lpfnWndProc = Procedure;
  type.hInstance = instance;
  // The system's question mark, as a console window of the game's has always had; the
  // program's own icon is on the .exe and its shortcut.
  type.hIcon = LoadIconW(nullptr, IDI_QUESTION);
  type.hIconSm = type.hIcon;
  type.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
  type.lpszClassName = kClassName;
  if (RegisterClassExW(&type) == 0) {
    why = "класс окна не зарегистрирован, код " + std::to_string(GetLastError());
    return false;
  }
  registered_ = true;
  window_ = CreateWindowExW(0, kClassName, kProgramName, kStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, nullptr, nullptr, instance, this);
  if (window_ == nullptr) {
    why = "система не создала окно, код " + std::to_string(GetLastError());
    return false;
  }
  dpi_ = DpiOf(window_);
  SizeWindow();
  Relayout();
  Log("шрифт окна «" + Utf8(font_.Face()) + "»");
  return true;
}

void Win32WindowHost::SizeWindow() {
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  RECT work = {0, 0, 1024, 768};
  if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) work = monitor.rcWork;
  const PixelSize room = {work.right - work.left, work.bottom - work.top};
  PixelSize size;
  for (int pixels = PointsToPixels(kOpeningPoints, dpi_); pixels >= PointsToPixels(kReadablePoints, dpi_);
       --pixels) {
    size = WindowSizeFor(WholeBufferSize(font_.CellAt(pixels), EndLine::kHidden), dpi_);
    if (size.width <= room.width && size.height <= room.height) break;
  }
  size = {std::min(size.width, room.width), std::min(size.height, room.height)};
  // Where the system put it, moved only as far as it takes to be all on the screen.
  RECT at = {};
  GetWindowRect(window_, &at);
  const int x = std::clamp(int(at.left), int(work.left), int(work.right) - size.width);
  const int y = std::clamp(int(at.top), int(work.top), int(work.bottom) - size.height);
  SetWindowPos(window_, nullptr, x, y, size.width, size.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32WindowHost::Relayout() {
  RECT client = {};
  GetClientRect(window_, &client);
  if (client.right <= 0 || client.bottom <= 0) return;  // minimized: nothing to lay out
  client_ = {client.right, client.bottom};
  const EndLine end = end_shown_ ? EndLine::kShown : EndLine::kHidden;
  const int base = FittingPixels(client_, end, PointsToPixels(kReadablePoints, dpi_), kLargestFontPixels,
                                 [this](int pixels) { return font_.CellAt(pixels); });
  font_.Use(ZoomedPixels(base, zoom_));
  layout_ = LayOutText(client_, font_.Cell(), end);
  if (layout_.rows != told_rows_ || layout_.columns != told_columns_) {
    told_rows_ = layout_.rows;
    told_columns_ = layout_.columns;
    // Only the last size counts: one not yet taken is replaced.
    std::erase_if(ready_, [](const HostEvent& event) { return event.type == HostEvent::Type::kResize; });
    Push(HostEvent::Resize(layout_.rows, layout_.columns));
  }
  UpdateCaret();
  Invalidate();
}

void Win32WindowHost::Zoom(int steps) {
  const int zoom = steps == 0 ? 0 : ClampZoom(zoom_ + steps);
  if (zoom == zoom_) return;
  zoom_ = zoom;
  Relayout();
}

void Win32WindowHost::ShowEnd() {
  while (Pump(false)) {
  }
  std::erase_if(ready_, [](const HostEvent& event) {
    return event.type == HostEvent::Type::kKey || event.type == HostEvent::Type::kBreak;
  });
  end_shown_ = true;
  Relayout();  // the font that shows the whole buffer above the end line
}

void Win32WindowHost::ToggleFullScreen() {
  if (!full_screen_) {
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    placement_before_.length = sizeof(placement_before_);
    if (!GetWindowPlacement(window_, &placement_before_) ||
        !GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) {
      return;
    }
    style_before_ = GetWindowLongW(window_, GWL_STYLE);
    full_screen_ = true;
    // No frame and no caption; the scroll bars stay.
    SetWindowLongW(window_, GWL_STYLE, style_before_ & ~LONG(WS_OVERLAPPEDWINDOW));
    const RECT& screen = monitor.rcMonitor;
    SetWindowPos(window_, HWND_TOP, screen.left, screen.top, screen.right - screen.left,
                 screen.bottom - screen.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    return;
  }
  full_screen_ = false;
  SetWindowLongW(window_, GWL_STYLE, style_before_);
  SetWindowPlacement(window_, &placement_before_);
  SetWindowPos(window_, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
}

void Win32WindowHost::Copy(bool clear) {
  if (!selection_ || frame_ == nullptr) return;
  CopyToClipboard(window_, SelectedText(*selection_, *frame_));
  if (clear) {
    selection_.reset();
    Invalidate();
  }
}

void Win32WindowHost::Do(WindowCommand command) {
  switch (command) {
    case WindowCommand::kZoomIn: Zoom(1); break;
    case WindowCommand::kZoomOut: Zoom(-1); break;
    case WindowCommand::kZoomReset: Zoom(0); break;
    case WindowCommand::kFullScreen: ToggleFullScreen(); break;
    case WindowCommand::kCopy: Copy(false); break;
    case WindowCommand::kCopyAndClear: Copy(true); break;
    case WindowCommand::kClearSelection:
      selection_.reset();
      Invalidate();
      break;
  }
}

void Win32WindowHost::PushInput(const HostEvent& event, bool repeat) {
  // Closing the window by a key, which the player may do at any time, once the game
  // reads none. A break key held down as the game ended closes nothing.
  if (end_shown_ && ClosesFinishedWindow(event)) {
    if (!repeat) Push(HostEvent::Close());
    return;
  }
  Push(event);
}

HostEvent Win32WindowHost::Deliver() {
  const HostEvent event = ready_.front();
  ready_.pop_front();
  return event;
}

ViewCorner Win32WindowHost::Corner() const {
  if (moved_) return *moved_;
  if (frame_ == nullptr) return {};
  return {frame_->top, frame_->left};
}

void Win32WindowHost::UpdateScrollBars() {
  if (frame_ == nullptr) return;
  const ViewCorner corner = Corner();
  const auto set = [this](int bar, const ScrollRange& range, int position) {
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    // Both bars are always there, as a console window's are: disabled where the view
    // holds everything.
    info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = std::max(range.total - 1, 0);
    info.nPage = UINT(std::max(range.shown, 1));
    info.nPos = position;
    SetScrollInfo(window_, bar, &info, TRUE);
  };
  set(SB_VERT, frame_->vertical, corner.top);
  set(SB_HORZ, frame_->horizontal, corner.left);
}

void Win32WindowHost::UpdateCaret() {
  if (!focused_) return;
  const int height = std::max(2, layout_.cell.height / 4);
  if (!caret_made_ || caret_cell_ != layout_.cell) {
    if (caret_made_) DestroyCaret();
    caret_made_ = CreateCaret(window_, nullptr, layout_.cell.width, height) != FALSE;
    caret_shown_ = false;
    caret_cell_ = layout_.cell;
  }
  if (!caret_made_) return;
  const ViewCorner corner = Corner();
  bool wanted = frame_ != nullptr && frame_->state == FrameState::kWaiting;
  int row = 0;
  int column = 0;
  if (wanted) {
    row = frame_->cursor_row - corner.top;
    column = frame_->cursor_column - corner.left;
    wanted = row >= 0 && row < layout_.rows && column >= 0 && column < layout_.columns;
  }
  if (wanted) {
    // An underline of a quarter of the cell, as a console's caret is.
    SetCaretPos(layout_.CellX(column), layout_.CellY(row) + layout_.cell.height - height);
    if (!caret_shown_) caret_shown_ = ShowCaret(window_) != FALSE;
  } else if (caret_shown_) {
    HideCaret(window_);
    caret_shown_ = false;
  }
}

void Win32WindowHost::Present(const Frame& frame, const FrameChange& change) {
  frame_ = &frame;
  moved_.reset();
  if (selection_) selection_ = Carried(*selection_, change, frame.TextRows());
  if (frame.state == FrameState::kFinished && !end_shown_) ShowEnd();
  if (change.title || !shown_) SetWindowTextW(window_, WideFromCp1251(frame.title).c_str());
  UpdateScrollBars();
  if (!shown_ && !gone_) {
    // As the shortcut or the starting program asks: normal, maximized or minimized.
    ShowWindow(window_, SW_SHOWDEFAULT);
    SetForegroundWindow(window_);
    shown_ = true;
  }
  hover_row_ = pointer_ ? RowUnder(pointer_->x, pointer_->y) : std::nullopt;
  UpdateCaret();
  Invalidate();
}

bool Win32WindowHost::Pump(bool wait) {
  MSG message;
  if (wait) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      gone_ = true;
      return false;
    }
  } else if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    return false;
  } else if (message.message == WM_QUIT) {
    gone_ = true;
    return false;
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
  return true;
}

std::optional<HostEvent> Win32WindowHost::PollEvent() {
  while (ready_.empty() && !gone_ && Pump(false)) {
  }
  if (!ready_.empty()) return Deliver();
  if (gone_) return HostEvent::Close();
  return std::nullopt;
}

HostEvent Win32WindowHost::WaitEvent(WaitKind) {
  while (ready_.empty()) {
    if (gone_ || !Pump(true)) return HostEvent::Close();
  }
  return Deliver();
}

void Win32WindowHost::ReportError(const RunTimeError& error) {
  const std::string message = FormatRunTimeError(error);
  Log(message);
  if (!shown_ && !gone_) {
    ShowWindow(window_, SW_SHOWDEFAULT);
    shown_ = true;
  }
  // The system's own caption («Ошибка» on a Russian Windows), its stop icon, and one OK.
  MessageBoxW(gone_ ? nullptr : window_, Wide(message).c_str(), nullptr,
              MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
  ready_.clear();  // what came while the box stood was for the box
}

LRESULT CALLBACK Win32WindowHost::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    auto* host = static_cast<Win32WindowHost*>(creation->lpCreateParams);
    host->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host));
  }
  auto* host = reinterpret_cast<Win32WindowHost*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  if (host == nullptr || message == WM_NCDESTROY) return DefWindowProcW(window, message, wparam, lparam);
  return host->Handle(window, message, wparam, lparam);
}

LRESULT Win32WindowHost::Handle(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      // The console decides: it ends the game, and the host goes with the window.
      Push(HostEvent::Close());
      return 0;
    case WM_DESTROY:
      // Destroyed by anything but the host (another program): as a close.
      if (!destroying_) Push(HostEvent::Close());
      gone_ = true;
      window_ = nullptr;
      return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ENDSESSION:
      // The session ends with the window: as a close, with the code the game ends with.
      if (wparam != FALSE) ExitProcess(UINT(window() != nullptr ? window()->ExitCode() : kExitBreakOrClose));
      return 0;
    case WM_SIZE:
      if (wparam != SIZE_MINIMIZED) Relayout();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      limits->ptMinTrackSize = {MulDiv(kSmallestWidth, dpi_, USER_DEFAULT_SCREEN_DPI),
                                MulDiv(kSmallestHeight, dpi_, USER_DEFAULT_SCREEN_DPI)};
      return 0;
    }
    case WM_DPICHANGED: {
      // To another monitor, or the screen's scale changed: the size the system
      // suggests, and the readable size at the new density.
      dpi_ = HIWORD(wparam);
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      Relayout();
      return 0;
    }
    case WM_ERASEBKGND: return 1;  // every pixel is painted
    case WM_PAINT: OnPaint(); return 0;
    case WM_SETFOCUS:
      focused_ = true;
      UpdateCaret();
      return 0;
    case WM_KILLFOCUS:
      focused_ = false;
      if (caret_made_) DestroyCaret();
      caret_made_ = false;
      caret_shown_ = false;
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      bool handled = true;
      OnKey(wparam, lparam, message == WM_SYSKEYDOWN, handled);
      if (handled) return 0;
      break;
    }
    case WM_CHAR: OnCharacter(wparam, lparam); return 0;
    case WM_SYSCHAR:
      // Alt with a key types nothing, and rings no bell; Alt+Space opens the window's menu.
      if (wparam == L' ') break;
      return 0;
    case WM_SYSCOMMAND:
      // Alt alone or F10 would take the keys into the window's menu; Alt+Space and the
      // mouse still open it.
      if ((wparam & 0xFFF0) == SC_KEYMENU && lparam == 0) return 0;
      break;
    case WM_VSCROLL: OnScroll(SB_VERT, wparam); return 0;
    case WM_HSCROLL: OnScroll(SB_HORZ, wparam); return 0;
    case WM_MOUSEWHEEL: OnWheel(GET_WHEEL_DELTA_WPARAM(wparam), false, GET_KEYSTATE_WPARAM(wparam)); return 0;
    case WM_MOUSEHWHEEL: OnWheel(GET_WHEEL_DELTA_WPARAM(wparam), true, GET_KEYSTATE_WPARAM(wparam)); return 0;
    case WM_LBUTTONDOWN: OnButtonDown(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)); return 0;
    case WM_LBUTTONUP: OnButtonUp(); return 0;
    case WM_MOUSEMOVE: OnMouseMove(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)); return 0;
    case WM_MOUSELEAVE:
      tracking_leave_ = false;
      pointer_.reset();
      SetHoverRow(std::nullopt);
      return 0;
    case WM_CAPTURECHANGED: button_down_ = false; return 0;
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT && OnSetCursor()) return TRUE;
      break;
    default: break;
  }
  return DefWindowProcW(handle, message, wparam, lparam);
}

void Win32WindowHost::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  if (dc == nullptr) return;
  PaintInput input;
  input.frame = frame_;
  input.layout = layout_;
  input.corner = Corner();
  input.font = font_.Font();
  input.selection = selection_ ? &*selection_ : nullptr;
  input.hover =
      frame_ != nullptr && hover_row_ && !button_down_ ? ChoiceUnder(*frame_, *hover_row_) : nullptr;
  if (layout_.end_line.height > 0) {
    input.end_text = Wide(FinishedWindowLine(layout_.end_line.width / layout_.cell.width - 2));
  }
  painter_.Paint(dc, paint.rcPaint, client_, input);
  EndPaint(window_, &paint);
}

void Win32WindowHost::OnKey(WPARAM virtual_key, LPARAM flags, bool system, bool& handled) {
  const KeyPress key = KeyPressOf(virtual_key, system, flags);
  const bool repeat = (flags & (LPARAM{1} << 30)) != 0;
  if (const auto command = WindowCommandOf(key, selection_.has_value())) {
    Do(*command);
    return;
  }
  if (end_shown_ && ClosesFinishedWindowKey(key)) {
    if (!repeat) Push(HostEvent::Close());
    return;
  }
  if (const auto event = KeyPressEvent(key)) {
    PushInput(*event, repeat);
    return;
  }
  // The system's own keys (Alt+F4 closes the window, Alt+Tab) as ever; F10 and the
  // other keys are nothing.
  handled = !system || key.virtual_key == kVkF10;
}

void Win32WindowHost::OnCharacter(WPARAM character, LPARAM flags) {
  if (const auto key = TypedKey(static_cast<char16_t>(character), KeyHeld(VK_CONTROL), KeyHeld(VK_MENU))) {
    PushInput(HostEvent::Key(*key), (flags & (LPARAM{1} << 30)) != 0);
  }
}

void Win32WindowHost::OnScroll(int bar, WPARAM wparam) {
  if (frame_ == nullptr) return;
  const bool vertical = bar == SB_VERT;
  const ScrollRange& range = vertical ? frame_->vertical : frame_->horizontal;
  ViewCorner corner = Corner();
  int& position = vertical ? corner.top : corner.left;
  int target = position;
  switch (LOWORD(wparam)) {
    case SB_LINEUP: target -= 1; break;
    case SB_LINEDOWN: target += 1; break;
    case SB_PAGEUP: target -= range.shown; break;
    case SB_PAGEDOWN: target += range.shown; break;
    case SB_TOP: target = 0; break;
    case SB_BOTTOM: target = range.total; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO info = {};
      info.cbSize = sizeof(info);
      info.fMask = SIF_TRACKPOS;
      if (GetScrollInfo(window_, bar, &info)) target = info.nTrackPos;
      break;
    }
    default: return;
  }
  target = std::clamp(target, 0, std::max(range.total - range.shown, 0));
  if (target == position) return;
  std::vector<HostEvent> events;
  AddMoves(events, vertical ? BarAxis::kRows : BarAxis::kColumns, target - position);
  for (const HostEvent& event : events) Push(event);
  // The bar holds the console off until it is let go: the view follows it meanwhile,
  // from the frame's rows, as the console will when it takes the moves.
  position = target;
  moved_ = corner;
  UpdateScrollBars();
  UpdateCaret();
  Invalidate();
}

void Win32WindowHost::OnWheel(int delta, bool sideways, WPARAM keys) {
  if ((keys & MK_CONTROL) != 0 && !sideways) {
    // Ctrl with the wheel zooms, as in a browser: a notch a step.
    zoom_rest_ += delta;
    while (zoom_rest_ >= kWheelNotch || zoom_rest_ <= -kWheelNotch) {
      Zoom(zoom_rest_ > 0 ? 1 : -1);
      zoom_rest_ += zoom_rest_ > 0 ? -kWheelNotch : kWheelNotch;
    }
    return;
  }
  // A notch up (a positive delta) scrolls back; a notch of the tilt to the right, on.
  const bool columns = sideways || (keys & MK_SHIFT) != 0;
  int& rest = columns ? sideways_rest_ : wheel_rest_;
  rest += sideways ? delta : -delta;
  const int notches = rest / kWheelNotch;
  rest -= notches * kWheelNotch;
  if (notches == 0) return;
  for (const HostEvent& event : WheelEvents(columns ? BarAxis::kColumns : BarAxis::kRows, notches))
    Push(event);
}

std::optional<int> Win32WindowHost::RowUnder(int x, int y) const {
  if (frame_ == nullptr || !layout_.text.Contains(x, y)) return std::nullopt;
  return CellAt(layout_, *frame_, Corner(), x, y).row;
}

void Win32WindowHost::SetHoverRow(std::optional<int> row) {
  if (frame_ == nullptr) return;
  const Choice* before = hover_row_ ? ChoiceUnder(*frame_, *hover_row_) : nullptr;
  const Choice* now = row ? ChoiceUnder(*frame_, *row) : nullptr;
  hover_row_ = row;
  if (before != now) Invalidate();
}

void Win32WindowHost::OnButtonDown(int x, int y) {
  SetFocus(window_);
  if (frame_ == nullptr) return;
  SetCapture(window_);
  button_down_ = true;
  dragging_ = false;
  pressed_ = {x, y};
  pressed_cell_ = CellAt(layout_, *frame_, Corner(), x, y);
  // A press clears the selection there was; that click chooses nothing.
  cleared_ = selection_.has_value();
  if (cleared_) {
    selection_.reset();
    Invalidate();
  }
}

void Win32WindowHost::OnButtonUp() {
  const bool clicked = button_down_ && !dragging_ && !cleared_;
  button_down_ = false;
  if (GetCapture() == window_) ReleaseCapture();
  if (!clicked || frame_ == nullptr || !layout_.text.Contains(pressed_.x, pressed_.y)) return;
  for (const char key : ClickKeys(*frame_, pressed_cell_.row))
    PushInput(HostEvent::Key(static_cast<unsigned char>(key)));
}

void Win32WindowHost::OnMouseMove(int x, int y) {
  pointer_ = POINT{x, y};
  if (!tracking_leave_) {
    TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, window_, 0};
    tracking_leave_ = TrackMouseEvent(&track) != FALSE;
  }
  if (!button_down_ || frame_ == nullptr) {
    SetHoverRow(RowUnder(x, y));
    return;
  }
  if (!dragging_ &&
      !IsDrag(x - pressed_.x, y - pressed_.y, {MetricAt(SM_CXDRAG, dpi_), MetricAt(SM_CYDRAG, dpi_)})) {
    return;
  }
  dragging_ = true;
  const TextCell at = CellAt(layout_, *frame_, Corner(), x, y);
  if (selection_ && selection_->end == at) return;
  selection_ = Selection{pressed_cell_, at};
  Invalidate();
}

bool Win32WindowHost::OnSetCursor() {
  // A hand over an option that a click chooses.
  if (frame_ == nullptr || !hover_row_ || ChoiceUnder(*frame_, *hover_row_) == nullptr) return false;
  SetCursor(LoadCursorW(nullptr, IDC_HAND));
  return true;
}

}  // namespace

std::unique_ptr<ConsoleHost> OpenWin32WindowHost() {
  std::string why;
  if (const auto face = ChooseFontFace()) {
    auto host = std::make_unique<Win32WindowHost>(*face);
    if (host->Create(why)) return host;
  } else {
    why = "в системе нет моноширинного шрифта с кириллицей";
  }
  const std::string message = "окно не открылось: " + why + ".";
  Log(message);
  MessageBoxW(nullptr, Wide(message).c_str(), kProgramName, MB_OK | MB_ICONSTOP);
  return nullptr;
}

void ShowProgramMessage(std::string_view utf8, MessageKind kind) {
  const bool refusal = kind == MessageKind::kRefusal;
  if (HANDLE out = GetStdHandle(refusal ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE); LeadsSomewhere(out)) {
    WriteTo(out, utf8);
  }
  std::string text(utf8);
  while (!text.empty() && (text.back() == '\n' || text.front() == '\n')) {
    if (text.back() == '\n') text.pop_back();
    if (!text.empty() && text.front() == '\n') text.erase(0, 1);
  }
  MessageBoxW(nullptr, Wide(text).c_str(), kProgramName,
              MB_OK | (refusal ? MB_ICONSTOP : MB_ICONINFORMATION));
}

}  // namespace kvarbunya
