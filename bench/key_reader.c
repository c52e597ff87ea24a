/* The least work the stream console can do for a road of keys, the limit it is measured
 * against: read standard input one byte per key, as the console does (it never reads
 * ahead), and write the same transcript in as many writes as there are waits, the
 * transcript's lines shared out evenly between them.
 *   key_reader TRANSCRIPT KEYS < keys > output
 * KEYS is the number of keys on the road; the game waits once more than that (the wait
 * that sees the end), so the transcript goes out in KEYS + 1 writes. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

static void write_all(const char *data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(STDOUT_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) exit(1);
    data += n;
    size -= (size_t)n;
  }
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s TRANSCRIPT KEYS < keys\n", argv[0]);
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    perror(argv[1]);
    return 1;
  }
  char *text = malloc((size_t)st.st_size + 1);
  size_t size = 0;
  for (ssize_t n; size < (size_t)st.st_size && (n = read(fd, text + size, (size_t)st.st_size - size)) > 0;)
    size += (size_t)n;
  close(fd);

  /* Where each line ends, so that a write ends at the end of a line. */
  size_t lines = 0;
  for (size_t i = 0; i < size; ++i) lines += text[i] == '\n';
  size_t *ends = malloc((lines + 1) * sizeof *ends);
  ends[0] = 0;
  for (size_t i = 0, line = 0; i < size; ++i) {
    if (text[i] == '\n') ends[++line] = i + 1;
  }

  const size_t writes = strtoul(argv[2], NULL, 10) + 1;
  size_t written = 0;
  for (size_t w = 1;; ++w) {
    /* The lines this wait's write ends with: an even share of them all. */
    const size_t end = w >= writes ? size : ends[(size_t)((unsigned long long)w * lines / writes)];
    if (end > written) write_all(text + written, end - written);
    written = end;
    if (w >= writes) break;
    char key;
    ssize_t n;
    while ((n = read(STDIN_FILENO, &key, 1)) < 0 && errno == EINTR) {
    }
    if (n <= 0) w = writes - 1; /* end of input: the rest goes out at once */
  }
  return 0;
}
