/* The least a full-screen ncursesw program does, the limit the game's terminal console
 * is measured against.
 *   bare_ncursesw              draws one line and ends at once (the start-up's limit of
 *                              earlier runs)
 *   bare_ncursesw wait         draws it, then waits for a key (so that its memory can be read)
 *   bare_ncursesw title SCREEN draws the screen the game shows at its start, read from
 *                              SCREEN (bench/kvbench/screens.py writes it from the game's),
 *                              then waits for a key (the start-up's limit): a line with the
 *                              cursor's row, column and whether it shows; the terminal's
 *                              title; then each row in UTF-8, a 0x01 byte before each change
 *                              of attributes and then "@" plus their bits (1 bold, 2 reverse,
 *                              4 underline, 8 dim, 16 italic, 32 blink)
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
#include <term.h>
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

/* curses' own output function, the one its updates use (libtinfo exports it without
 * declaring it). */
extern int _nc_outch(int);

static const char *map_file(const char *path, size_t *size) {
  const int fd = open(path, O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0) {
    perror(path);
    if (fd >= 0) close(fd);
    return NULL;
  }
  const char *text = mmap(NULL, (size_t)st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (text == MAP_FAILED) {
    perror(path);
    return NULL;
  }
  *size = (size_t)st.st_size;
  return text;
}

static attr_t attributes_of(int bits) {
  static const attr_t kinds[] = {A_BOLD, A_REVERSE, A_UNDERLINE, A_DIM, A_ITALIC, A_BLINK};
  attr_t attributes = A_NORMAL;
  for (int i = 0; i < 6; ++i) {
    if (bits & (1 << i)) attributes |= kinds[i];
  }
  return attributes;
}

static int title(const char *path) {
  size_t size;
  const char *text = map_file(path, &size);
  if (text == NULL) return 1;
  const char *end = text + size;
  int cursor_row, cursor_column, cursor_shown;
  const char *line = memchr(text, '\n', size);
  if (line == NULL || sscanf(text, "%d %d %d", &cursor_row, &cursor_column, &cursor_shown) != 3) {
    fprintf(stderr, "%s: no cursor line\n", path);
    return 1;
  }
  const char *title_text = line + 1;
  const char *title_end = memchr(title_text, '\n', (size_t)(end - title_text));
  if (title_end == NULL) {
    fprintf(stderr, "%s: no title line\n", path);
    return 1;
  }
  initscr();
  /* Until a program has once been through endwin, ncurses 6.4 writes its output out after
   * every cursor move; once through, an update leaves in one write, as the game's do. */
  endwin();
  raw();
  noecho();
  int row = 0;
  for (const char *at = title_end + 1; at < end && row < LINES; ++row) {
    const char *row_end = memchr(at, '\n', (size_t)(end - at));
    if (row_end == NULL) row_end = end;
    move(row, 0);
    while (at < row_end) {
      if (*at == 1 && at + 1 < row_end) {
        attrset(attributes_of(at[1] - '@'));
        at += 2;
        continue;
      }
      const char *run = at;
      while (at < row_end && *at != 1) ++at;
      addnstr(run, (int)(at - run));
    }
    attrset(A_NORMAL);
    at = row_end + 1;
  }
  if (title_end > title_text) {
    /* The terminal's title, as the game sets it (xterm's sequence), into curses' own
     * output buffer, so that it leaves with the update. */
    char sequence[512];
    snprintf(sequence, sizeof sequence, "\033]2;%.*s\007", (int)(title_end - title_text), title_text);
    tputs(sequence, 1, _nc_outch);
  }
  if (!cursor_shown) curs_set(0); /* it shows from the start */
  move(cursor_row, cursor_column);
  refresh();
  getch();
  endwin();
  return 0;
}

int main(int argc, char **argv) {
  setlocale(LC_ALL, "");
  if (argc > 2 && strcmp(argv[1], "play") == 0) return play(argv[2]);
  if (argc > 2 && strcmp(argv[1], "title") == 0) return title(argv[2]);
  initscr();
  mvaddstr(0, 0, "Кварбуня");
  refresh();
  if (argc > 1 && strcmp(argv[1], "wait") == 0) getch();
  endwin();
  return 0;
}
