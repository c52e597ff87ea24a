#include "hosts/win32/control.h"

#include <windows.h>

#include <atomic>

#include "console/runtime_error.h"

namespace kvarbunya::win32 {

namespace {

// How long a close waits for the game to end by itself: Windows allows five seconds.
constexpr DWORD kCloseGraceMs = 3000;

std::atomic<bool> break_pressed{false};
std::atomic<bool> closing{false};
HANDLE wake = nullptr;

BOOL WINAPI OnControl(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      break_pressed = true;
      SetEvent(wake);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      closing = true;
      SetEvent(wake);
      // Returning ends the process at once: the game is given its moment first.
      Sleep(kCloseGraceMs);
      TerminateProcess(GetCurrentProcess(), kExitBreakOrClose);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

ControlEvents::ControlEvents() {
  wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // A program that started the game ignoring Ctrl+C passes that on to it; the game
  // takes Ctrl+C as its break key all the same.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

ControlEvents::~ControlEvents() {
  SetConsoleCtrlHandler(OnControl, FALSE);
  // The handle stays: a handler thread Windows started just now may still set it.
}

void* ControlEvents::WakeHandle() const { return wake; }

bool ControlEvents::TakeBreak() { return break_pressed.exchange(false); }

bool ControlEvents::Closing() const { return closing; }

}  // namespace kvarbunya::win32
