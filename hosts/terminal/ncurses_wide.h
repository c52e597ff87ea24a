// ncursesw with its wide-character calls, and functions rather than macros, so that
// names such as `scroll`, `move` and `columns` stay ours. Include this, never
// <curses.h> itself, in the terminal console's files that call ncurses.
#pragma once

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#ifndef NCURSES_NOMACROS
#define NCURSES_NOMACROS
#endif
#include <curses.h>
