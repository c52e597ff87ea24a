/* The least a full-screen ncursesw program does, the limit the game's terminal console
 * is measured against.
 *   bare_ncursesw              draws one line and ends at once (the start-up's limit)
 *   bare_ncursesw wait         draws it, then waits for a key (so that its memory can be read)
 *   bare_ncursesw play CHUNKS  prints the same text as the game, a key at a time: CHUNKS
 *                              holds what the game prints before each key, each chunk
 *                              ended by a zero byte; after the last chunk it waits for
 *                              one more key and ends */
#include <curses.h>
#include <fcntl.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

static int play(const char *path) {
  const int fd = open(path, O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0) {
    perror(path);
    return 1;
  }
  const char *text = mmap(NULL, (size_t)st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (text == MAP_FAILED) {
    perror(path);
    return 1;
  }
  initscr();
  raw();
  noecho();
  scrollok(stdscr, TRUE);
  for (const char *chunk = text; chunk < text + st.st_size; chunk += strlen(chunk) + 1) {
    addstr(chunk);
    refresh();
    getch();
  }
  endwin();
  return 0;
}

int main(int argc, char **argv) {
  setlocale(LC_ALL, "");
  if (argc > 2 && strcmp(argv[1], "play") == 0) return play(argv[2]);
  initscr();
  mvaddstr(0, 0, "Кварбуня");
  refresh();
  if (argc > 1 && strcmp(argv[1], "wait") == 0) getch();
  endwin();
  return 0;
}
