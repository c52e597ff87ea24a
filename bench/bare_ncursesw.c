/* The least a full-screen ncursesw program does, the limit the game's start-up in a
 * terminal and its memory are measured against: start, draw one line, end.
 *   bare_ncursesw        ends at once
 *   bare_ncursesw wait   waits for a key first (so that its memory can be read) */
#include <curses.h>
#include <locale.h>
#include <string.h>

int main(int argc, char **argv) {
  setlocale(LC_ALL, "");
  initscr();
  mvaddstr(0, 0, "Кварбуня");
  refresh();
  if (argc > 1 && strcmp(argv[1], "wait") == 0) getch();
  endwin();
  return 0;
}
