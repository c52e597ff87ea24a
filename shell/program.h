// The program's start and every one of its ends.
#pragma once

#include <initializer_list>
#include <memory>

#include "console/console_window.h"
#include "console/runtime_error.h"
#include "shell/toolkit.h"

namespace kvarbunya {

// Runs the whole program on `host`: the title screen, the play loop from SpaceQuiz,
// and the end. Returns the exit code: 0 for every end the game chooses, 255 for the
// break key or closing the window during play, a run-time error's own code otherwise.
// Memory that runs out once the game runs is run-time error 203 at 0003:0001; a report
// that cannot be shown (no memory even for that) is one line on standard error.
int RunProgram(ConsoleHost& host, const SceneTable& scenes, BufferAllocator allocate = AllocateBuffer);

// Opens a console: returns nullptr when this one cannot start here. May throw
// std::bad_alloc.
using ConsoleFactory = std::unique_ptr<ConsoleHost> (*)();

// Runs the program on the first of `consoles` that starts, tried in order; returns the
// exit code. No memory to start a console is run-time error 203 at 0001:0001, as no
// memory for the screen buffer is; with no console to show it, the report is written to
// standard error. When none starts, 255: there is no window to play in.
int RunOnFirstConsole(std::initializer_list<ConsoleFactory> consoles, const SceneTable& scenes);

}  // namespace kvarbunya
