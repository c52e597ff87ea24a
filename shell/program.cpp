#include "shell/program.h"

#include <cstdio>
#include <functional>
#include <new>
#include <vector>

#include "console/runtime_error.h"
#include "console/story_text.h"

namespace kvarbunya {

namespace {

// The report where no console can show it: one line on standard error, which is
// unbuffered, so that writing it takes no memory.
void ReportOnStandardError(const RunTimeError& error) {
  RunTimeErrorText text;
  FormatRunTimeError(error, text);
  std::fputs(text, stderr);
  std::fputs("\n", stderr);
}

}  // namespace

namespace {

// The program's exit steps: each runs once, the last added first, before the end.
class ExitSteps {
 public:
  void Add(std::function<void()> step) { steps_.push_back(std::move(step)); }
  void Run() {
    while (!steps_.empty()) {
      auto step = std::move(steps_.back());
      steps_.pop_back();
      step();
    }
  }

 private:
  std::vector<std::function<void()>> steps_;
};

void ShowTitleScreen(Toolkit& t) {
  t.ShowLines({
      "        КВАРБУНЯ"_line,
      "Сочинили и собрали на коленке разработчики «Кварбуни», 2026"_line,
  });
  t.Pause();
}

}  // namespace

int RunProgram(ConsoleHost& host, const SceneTable& scenes, BufferAllocator allocate) {
  ConsoleWindow console(host, allocate);
  ExitSteps exit_steps;
  bool run_time_error = false;
  // The console's one exit step: the finished state, skipped after a run-time error.
  exit_steps.Add([&] {
    if (!run_time_error) console.RunFinishedState();
  });
  // A run-time error ends the program through its report, wherever it happens: in play,
  // or in the finished state, whose wait still sends out what is pending.
  const auto report = [&](const RunTimeError& error) {
    run_time_error = true;
    try {
      exit_steps.Run();
      console.ReportError(error);
    } catch (const std::bad_alloc&) {
      ReportOnStandardError(error);
    }
    return error.code;
  };
  constexpr RunTimeError kNoMemory{kErrorOutOfMemory, kUnitProgram, kOpGoOn};

  Toolkit toolkit(console);
  int code = kExitNormal;
  try {
    ShowTitleScreen(toolkit);
    PlayLoop(toolkit, scenes, SceneId::SpaceQuiz);
  } catch (const BreakPressed&) {
    code = kExitBreakOrClose;
  } catch (const WindowClosed&) {
    return kExitBreakOrClose;
  } catch (const RunTimeError& error) {
    return report(error);
  } catch (const std::bad_alloc&) {
    return report(kNoMemory);
  }
  try {
    exit_steps.Run();
  } catch (const WindowClosed&) {
    // Closing the window is how the finished state ends anyway.
  } catch (const RunTimeError& error) {
    return report(error);
  } catch (const std::bad_alloc&) {
    return report(kNoMemory);
  }
  return code;
}

int RunOnFirstConsole(std::initializer_list<ConsoleFactory> consoles, const SceneTable& scenes) {
  for (const ConsoleFactory open : consoles) {
    std::unique_ptr<ConsoleHost> host;
    try {
      host = open();
    } catch (const std::bad_alloc&) {
      constexpr RunTimeError kNoMemoryToOpen{kErrorOutOfMemory, kUnitConsole, kOpOpenWindow};
      ReportOnStandardError(kNoMemoryToOpen);
      return kNoMemoryToOpen.code;
    }
    if (host) return RunProgram(*host, scenes);
  }
  return kExitBreakOrClose;
}

}  // namespace kvarbunya
