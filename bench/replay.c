/* The least work the stream console can do for a road of keys, the limit it is measured
 * against: the game's own reads and writes, call for call and chunk for chunk, with no
 * work between them. Both files come from a run of the game itself (bench/run records
 * them with strace), so the output is the game's, byte for byte.
 *   replay TRANSCRIPT CALLS < keys > output
 * TRANSCRIPT is what the game wrote; CALLS is a list of 32-bit numbers in this machine's
 * order, one a call: n > 0 writes the next n bytes of the transcript, -n reads up to n
 * bytes of standard input. Both are mapped, not read, so that the limit pays for no
 * copy the game does not make. */
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

static const void *map(const char *path, size_t *size) {
  const int fd = open(path, O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    perror(path);
    exit(1);
  }
  *size = (size_t)st.st_size;
  if (*size == 0) {
    close(fd);
    return NULL;
  }
  const void *data = mmap(NULL, *size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (data == MAP_FAILED) {
    perror(path);
    exit(1);
  }
  return data;
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s TRANSCRIPT CALLS < keys > output\n", argv[0]);
    return 2;
  }
  size_t text_size, calls_size;
  const char *text = map(argv[1], &text_size);
  const int32_t *calls = map(argv[2], &calls_size);
  static char keys[1 << 16];
  size_t written = 0;
  for (size_t i = 0; i < calls_size / sizeof *calls; ++i) {
    const int32_t call = calls[i];
    if (call < 0) {
      const size_t want = (size_t) - (int64_t)call;
      if (read(STDIN_FILENO, keys, want < sizeof keys ? want : sizeof keys) < 0 && errno != EINTR) return 1;
      continue;
    }
    /* A write the game made in one call is made in one call here too; a short write
     * (a full pipe) is finished as the game finishes it. */
    for (size_t left = (size_t)call; left > 0;) {
      if (written + left > text_size) return 1; /* the calls do not match the transcript */
      const ssize_t n = write(STDOUT_FILENO, text + written, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return 1;
      written += (size_t)n;
      left -= (size_t)n;
    }
  }
  return written == text_size ? 0 : 1;
}
