// The stream console on Windows (see console_host.h).
#include <windows.h>

#include <memory>
#include <string>

#include "console/close_keys.h"
#include "console/console_window.h"
#include "console/cp1251.h"
#include "console/runtime_error.h"
#include "console/story_text.h"
#include "hosts/win32/console_host.h"
#include "hosts/win32/control.h"
#include "hosts/win32/keys.h"
#include "hosts/win32/text.h"

namespace kvarbunya {

namespace {

// 16384 bytes: long output goes out in pieces of about this size, the rest when the game waits for
// input.
constexpr std::size_t kFlushThreshold = 1 << 14;
constexpr unsigned char kDelete = 127;

// GetConsoleMode succeeds only on a console handle, so it fails for a pipe or a file.
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// The errors that mean nobody is left to read the output. Flush turns these into WindowClosed and
// any other into a write fault.
bool OutputGone(DWORD error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED ||
         error == ERROR_INVALID_HANDLE;
}

// Reads standard input one byte at a time on a thread of its own, and only when asked:
// a pipe cannot be waited on beside the control handler's event, and a byte that is not
// asked for is never taken from the pipe. Its state is static and trivially destroyed,
// as the thread may still be blocked in a read when the process ends.
struct ByteReader {
  HANDLE file = nullptr;
  HANDLE wanted = nullptr;  // set by the game: read one byte
  HANDLE ready = nullptr;   // set by the thread: `byte` or the end is there
  unsigned char byte = 0;
  bool got = false;
  // Touched by the game's side only. It stays true when a wait ends on a break before the byte
  // came, so the next wait takes up the same request instead of making a second one.
  bool asked = false;
};
// One for the whole process, so only one host at a time can read piped input through it.
ByteReader reader;

DWORD WINAPI ReadBytes(LPVOID) {
  for (;;) {
    WaitForSingleObject(reader.wanted, INFINITE);
    DWORD count = 0;
    // A pipe whose writer is gone fails the read, and a file at its end succeeds with a count of
    // 0; both count as the end. `byte` and `got` are stored before `ready` is set, and the game
    // reads them only after waiting on it.
    reader.got = ReadFile(reader.file, &reader.byte, 1, &count, nullptr) && count == 1;
    SetEvent(reader.ready);
    // Nothing is asked for after the end: WaitEvent sets input_ended_ on seeing `got` false.
    if (!reader.got) return 0;
  }
}

class Win32StreamHost : public ConsoleHost {
 public:
  Win32StreamHost(HANDLE input, HANDLE output, HANDLE error);
  ~Win32StreamHost() override;

  void LineWritten(const StoryLine& line) override;
  bool ShowsFrames() const override { return false; }  // it writes lines as they come
  std::optional<HostEvent> PollEvent() override;
  HostEvent WaitEvent(WaitKind kind) override;
  void ReportError(const RunTimeError& error) override;

 private:
  void Flush();
  bool Write(HANDLE handle, bool console, const std::string& cp1251);
  std::optional<HostEvent> Decode(unsigned char byte);
  std::optional<HostEvent> Signalled();

  HANDLE input_;
  HANDLE output_;
  HANDLE error_;
  bool input_console_;
  bool output_console_;
  DWORD saved_input_mode_ = 0;
  win32::ControlEvents control_;
  std::string pending_;  // CP1251, lines ended with "\n"
  Utf8Decoder utf8_;
  bool skip_line_feed_ = false;
  bool input_ended_ = false;
  bool told_how_to_close_ = false;
};

Win32StreamHost::Win32StreamHost(HANDLE input, HANDLE output, HANDLE error)
    : input_(input),
      output_(output),
      error_(error),
      input_console_(IsConsole(input)),
      output_console_(IsConsole(output)) {
  if (input_console_) {
    GetConsoleMode(input_, &saved_input_mode_);
    // This one flag turns off line input and echo, so keys arrive singly and unechoed, and leaves
    // Ctrl+C to the system as a control signal.
    SetConsoleMode(input_, ENABLE_PROCESSED_INPUT);
  } else if (input_ != nullptr && input_ != INVALID_HANDLE_VALUE) {
    reader.file = input_;
    // Both events reset themselves when a wait takes them, so each SetEvent hands over one request
    // or one answer. They must exist before the thread starts, as it waits on `wanted` at once.
    reader.wanted = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    reader.ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, ReadBytes, nullptr, 0, nullptr);
    if (thread == nullptr) {
      input_ended_ = true;
    } else {
      // Closing the handle does not stop the thread; nothing here joins it.
      CloseHandle(thread);
    }
  } else {
    input_ended_ = true;  // no standard input at all: its end comes at once
  }
}

Win32StreamHost::~Win32StreamHost() {
  if (input_console_) SetConsoleMode(input_, saved_input_mode_);
}

bool Win32StreamHost::Write(HANDLE handle, bool console, const std::string& cp1251) {
  DWORD written = 0;
  if (console) {
    const std::u16string text = win32::Cp1251ToUtf16(cp1251);
    // wchar_t is 16 bits on Windows, so the units are copied one for one.
    const std::wstring wide(text.begin(), text.end());
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != FALSE;
  }
  const std::string utf8 = win32::Cp1251ToUtf8(cp1251);
  // WriteFile may take fewer bytes than it was given, so the loop goes on from where it stopped.
  for (std::size_t done = 0; done < utf8.size(); done += written) {
    if (!WriteFile(handle, utf8.data() + done, static_cast<DWORD>(utf8.size() - done), &written, nullptr)) {
      return false;
    }
  }
  return true;
}

void Win32StreamHost::LineWritten(const StoryLine& line) {
  const std::string_view text = line.cp1251;
  pending_ += text;
  pending_ += '\n';
  if (pending_.size() >= kFlushThreshold) Flush();
}

void Win32StreamHost::Flush() {
  // Checked before the empty case, so a missing output ends the game at its first wait even with
  // nothing to write.
  if (output_ == nullptr || output_ == INVALID_HANDLE_VALUE) throw WindowClosed{};
  if (pending_.empty()) return;
  const bool written = Write(output_, output_console_, pending_);
  // Cleared on failure too, so the Flush in ReportError does not try the same text again.
  pending_.clear();
  if (written) return;
  if (OutputGone(GetLastError())) throw WindowClosed{};
  throw RunTimeError{kErrorWriteFault, kUnitConsole, kOpWriteLine};
}

std::optional<HostEvent> Win32StreamHost::Signalled() {
  // A close is looked at before a break, so it wins when both have come.
  if (control_.Closing()) return HostEvent::Close();
  if (control_.TakeBreak()) return HostEvent::Break();
  return std::nullopt;
}

std::optional<HostEvent> Win32StreamHost::PollEvent() { return Signalled(); }

// As the stream console elsewhere: "\r", "\n" and "\r\n" are Enter, 127 is Backspace,
// byte 3 the break key, NUL nothing.
std::optional<HostEvent> Win32StreamHost::Decode(unsigned char byte) {
  char32_t cp = 0;
  // A character of several bytes gives nothing until its last: 0xD0 yields no event, then 0x96
  // completes U+0416, which is key 0xC6.
  if (utf8_.Feed(byte, cp) != Utf8Decoder::Status::kChar) return std::nullopt;
  const bool after_carriage_return = skip_line_feed_;
  skip_line_feed_ = false;
  // For 13, 10, 10 the first gives Enter and sets the flag, the second is swallowed and clears it,
  // and the third is an Enter of its own.
  if (cp == '\n' && after_carriage_return) return std::nullopt;
  if (cp == '\r' || cp == '\n') {
    skip_line_feed_ = cp == '\r';
    return HostEvent::Key(kKeyEnter);
  }
  if (cp == 0) return std::nullopt;
  if (cp == CtrlKey('C')) return HostEvent::Break();
  if (cp == kDelete) return HostEvent::Key(kKeyBackspace);
  if (const auto key = UnicodeToCp1251(cp)) return HostEvent::Key(*key);
  return std::nullopt;
}

HostEvent Win32StreamHost::WaitEvent(WaitKind kind) {
  // The player must see the text before being waited for. This can throw WindowClosed or a
  // RunTimeError out of the wait.
  Flush();
  if (kind == WaitKind::kFinished && input_console_ && !told_how_to_close_) {
    told_how_to_close_ = true;
    Write(error_, IsConsole(error_),
          std::string("(Игра окончена. Чтобы закрыть окно, нажмите Escape.)"_line) + "\n");
  }
  for (;;) {
    // Looked at on every pass: a wake from the control handle carries no event itself, it only
    // brings the loop back here.
    if (const auto event = Signalled()) {
      return kind == WaitKind::kFinished && ClosesFinishedWindow(*event) ? HostEvent::Close() : *event;
    }
    if (input_ended_) return HostEvent::Close();
    if (input_console_) {
      HANDLE handles[2] = {input_, control_.WakeHandle()};
      if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_FAILED) return HostEvent::Close();
      INPUT_RECORD record;
      DWORD read = 0;
      DWORD count = 0;
      // ReadConsoleInputW blocks on an empty queue and would then miss a close or a break, so the
      // count is checked first; it is 0 when the control handle alone woke the wait.
      if (!GetNumberOfConsoleInputEvents(input_, &count)) return HostEvent::Close();
      if (count == 0) continue;
      if (!ReadConsoleInputW(input_, &record, 1, &read)) return HostEvent::Close();
      // Mouse, focus and buffer size records are taken off the queue and dropped.
      if (read != 1 || record.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      const win32::KeyRecord mapped = {key.bKeyDown != FALSE, key.wVirtualKeyCode,
                                       static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState};
      const auto event = kind == WaitKind::kFinished ? win32::MapFinishedKey(mapped) : win32::MapKey(mapped);
      if (kind == WaitKind::kFinished && event && ClosesFinishedWindow(*event)) return HostEvent::Close();
      if (event && event->type != HostEvent::Type::kScroll) return *event;  // nothing here to scroll
      continue;
    }
    if (!reader.asked) {
      reader.asked = true;
      SetEvent(reader.wanted);
    }
    HANDLE handles[2] = {reader.ready, control_.WakeHandle()};
    const DWORD woken = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (woken == WAIT_FAILED) return HostEvent::Close();
    // The control handle woke the wait. The read is still under way and `asked` stays set, so its
    // byte is kept for later.
    if (woken != WAIT_OBJECT_0) continue;
    reader.asked = false;
    if (!reader.got) {
      input_ended_ = true;
      // Goes round once more, so a break that has already come is returned ahead of the close.
      continue;
    }
    // Where the byte makes no event, the loop asks for the next one.
    if (const auto event = Decode(reader.byte)) return *event;
  }
}

void Win32StreamHost::ReportError(const RunTimeError& error) {
  const std::string message = FormatRunTimeError(error);
  try {
    // Lines still pending go out first, so the report follows the story's text.
    Flush();
  } catch (...) {
    // The report goes to standard error whatever became of standard output.
  }
  Write(error_, IsConsole(error_), std::string(message) + "\n");
}

}  // namespace

std::unique_ptr<ConsoleHost> OpenWin32StreamHost() {
  return std::make_unique<Win32StreamHost>(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                                           GetStdHandle(STD_ERROR_HANDLE));
}

}  // namespace kvarbunya
