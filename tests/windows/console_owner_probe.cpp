// A stand-in for a shell: runs the program named on its command line as a child in its
// own console, as cmd.exe does: gives the console a title of its own first, lets Ctrl+C
// pass by while the program runs, waits for it and exits with its exit code. The game
// then runs in a console that another program owns, and has a title to give back.
#include <windows.h>

#include <string>

namespace {
BOOL WINAPI Handled(DWORD) { return TRUE; }
}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  SetConsoleCtrlHandler(Handled, TRUE);
  SetConsoleTitleW(L"kv-before");
  std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &child)) {
    return 3;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  return static_cast<int>(code);
}
