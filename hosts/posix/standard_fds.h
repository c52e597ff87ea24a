// Descriptors 0, 1 and 2 are standard input, output and error, whatever the game was
// started with. One that was closed is opened on /dev/null before anything else opens
// a descriptor: otherwise the next one opened (the signals' wake-up pipe, say) would
// take its number, and the game would read its own pipe as input or print into it.
#pragma once

namespace kvarbunya::posix {

struct StandardClosed {
  bool input = false;   // no input at all: the game sees its end at once
  bool output = false;  // nowhere to show the game: the window has gone away
  bool error = false;
};

// Opens /dev/null for each of 0, 1 and 2 that is closed, the first time it is called;
// every call returns which of them were closed then. Call it before anything opens a
// descriptor: kvarbunya's main calls it first thing, and InstallSignals before its pipe,
// which covers a program whose first step is a host's factory (kvarbunya-window's).
StandardClosed OpenStandardDescriptors();

}  // namespace kvarbunya::posix
