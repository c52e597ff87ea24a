// The terminal's description, the one place that asks it: whether it has a string,
// and a string as the bytes to send, its padding done as tputs does it. In a file of
// its own: <term.h> names a macro after every capability (`lines`, `columns`, ...).
#pragma once

#include <string>
#include <string_view>

namespace kvarbunya {

// A string capability of the current terminal (as tigetstr names it), or nullptr where
// the terminal has none or the name is no string capability.
const char* TerminfoString(const char* name);
// Appends `sequence` (as TerminfoString or tiparm give it) to `out`; nothing for nullptr.
void AppendTerminfo(std::string& out, const char* sequence);
// The capability `name` as the bytes to send; empty where the terminal has none.
std::string TerminfoBytes(const char* name);
// Puts `sequence` (as TerminfoString or tiparm give it, its padding done as tputs does
// it) into curses' own output buffer, so that it leaves with the next update and in the
// same write, before it; nothing for nullptr. putp would not do: it writes through
// stdio, which the terminal gets whenever stdio flushes.
void SendThroughCurses(const char* sequence);
// Puts `bytes` into curses' output buffer as they are, as SendThroughCurses does: for
// what is no capability and has no padding to do (a title with its text).
void SendBytesThroughCurses(std::string_view bytes);

}  // namespace kvarbunya
