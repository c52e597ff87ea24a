// The program's start and every one of its ends.
#pragma once

#include "console/console_window.h"
#include "console/runtime_error.h"
#include "shell/toolkit.h"

namespace kvarbunya {

// Runs the whole program on `host`: the title screen, the play loop from SpaceQuiz,
// and the end. Returns the exit code: 0 for every end the game chooses, 255 for the
// break key or closing the window during play, a run-time error's own code otherwise.
int RunProgram(ConsoleHost& host, const SceneTable& scenes,
               BufferAllocator allocate = AllocateBuffer);

// The run-time error report's text: "Runtime error 106 at 0002:0001.".
std::string FormatRunTimeError(const RunTimeError& error);

}  // namespace kvarbunya
