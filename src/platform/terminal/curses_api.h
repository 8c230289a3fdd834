// The one way this folder includes curses: wide characters on, and without the function-like
// macros (erase, clear, move, timeout) that would swallow C++ names.
#pragma once

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#ifndef NCURSES_NOMACROS
#define NCURSES_NOMACROS 1
#endif
#include <ncursesw/curses.h>
