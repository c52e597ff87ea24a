/* Start to the first frame with text: starts a program on the X display and prints the
 * nanoseconds from its start to the first time its window shows more than one colour
 * and the window's width and height,
 * (a frame of one colour is a cleared window, not yet text); then ends the program.
 *   first_frame PROGRAM [ARGUMENT...]
 * The window is read with XGetImage as soon as it is mapped and again until it has text,
 * so the figure's resolution is one read of the window (a few milliseconds); the game and
 * its limit are read alike. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static int has_text(Display *display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return 0;
  XImage *image = XGetImage(display, window, 0, 0, (unsigned)attributes.width, (unsigned)attributes.height,
                            AllPlanes, ZPixmap);
  if (image == NULL) return 0;
  const unsigned long first = XGetPixel(image, 0, 0);
  int found = 0;
  for (int y = 0; y < image->height && !found; ++y) {
    for (int x = 0; x < image->width; ++x) {
      if (XGetPixel(image, x, y) != first) {
        found = 1;
        break;
      }
    }
  }
  XDestroyImage(image);
  return found;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s PROGRAM [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  Display *display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "%s: no X display\n", argv[0]);
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  const long long started = now_ns();
  const pid_t child = fork();
  if (child == 0) {
    execv(argv[1], argv + 1);
    _exit(127);
  }
  Window window = 0;
  long long seen = -1;
  XWindowAttributes attributes = {0};
  while (seen < 0) {
    if (waitpid(child, NULL, WNOHANG) == child) {
      fprintf(stderr, "%s: %s ended before it showed text\n", argv[0], argv[1]);
      return 1;
    }
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && window == 0) window = event.xmap.window;
    }
    if (window != 0 && has_text(display, window)) {
      seen = now_ns() - started;
    } else if (window == 0) {
      usleep(200);
    }
  }
  XGetWindowAttributes(display, window, &attributes);
  printf("%lld %d %d\n", seen, attributes.width, attributes.height);
  fflush(stdout);
  kill(child, SIGTERM);
  waitpid(child, NULL, 0);
  XCloseDisplay(display);
  return 0;
}
