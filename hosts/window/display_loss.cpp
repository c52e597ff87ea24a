#include "hosts/window/display_loss.h"

#include <SDL_syswm.h>
#include <unistd.h>

#include <csignal>

#include "console/runtime_error.h"

#ifdef KVARBUNYA_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace kvarbunya {

namespace {

volatile std::sig_atomic_t code_if_lost = kExitBreakOrClose;
volatile std::sig_atomic_t report_fd = STDERR_FILENO;

#ifdef KVARBUNYA_X11
Window watched = None;
bool destroyed = false;
XErrorHandler next_handler = nullptr;

int OnDisplayLost(Display*) {
  static const char kLine[] =
      "Кварбуня: окно игры потеряло связь с дисплеем (соединение с X-сервером оборвалось).\n";
  [[maybe_unused]] const ssize_t written = write(report_fd, kLine, sizeof kLine - 1);
  _exit(code_if_lost);
}

// A request that named the watched window after another program destroyed it: the
// window is gone, which is no fault of the game's. Every other error is as it was.
int OnProtocolError(Display* display, XErrorEvent* error) {
  if (watched != None && error->resourceid == watched &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    destroyed = true;
    return 0;
  }
  return next_handler != nullptr ? next_handler(display, error) : 0;
}
#endif

}  // namespace

void WatchDisplay() {
#ifdef KVARBUNYA_X11
  XSetIOErrorHandler(OnDisplayLost);
  const XErrorHandler before = XSetErrorHandler(OnProtocolError);
  if (before != OnProtocolError) next_handler = before;
#endif
}

void SetExitCodeIfDisplayLost(int code) { code_if_lost = code; }

void ReportDisplayLossTo(int fd) { report_fd = fd; }

#ifdef KVARBUNYA_X11
namespace {

// Of X's events passed on, only those the window looks at are queued: its end, and
// whether another window covers it. SDL wakes a wait of its own for every event it
// queues, with an X event it sends itself, which comes back as one more: queuing every
// X event kept the wait turning, tens of wake-ups a key, ten times the CPU of the key.
// Called in whichever thread queues an event (the signals' too): it reads the event alone.
int KeepTheWindowsXEvents(void*, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT) return 1;
  const SDL_SysWMmsg* msg = event->syswm.msg;
  if (msg == nullptr || msg->subsystem != SDL_SYSWM_X11) return 0;
  const int type = msg->msg.x11.event.type;
  return type == DestroyNotify || type == VisibilityNotify ? 1 : 0;
}

}  // namespace
#endif

void WatchWindow(SDL_Window* window) {
#ifdef KVARBUNYA_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  watched = info.info.x11.window;
  destroyed = false;
  SDL_SetEventFilter(KeepTheWindowsXEvents, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
  (void)window;
#endif
}

bool WindowDestroyed(const SDL_Event& event) {
#ifdef KVARBUNYA_X11
  if (watched == None) return false;
  if (event.type == SDL_SYSWMEVENT && event.syswm.msg != nullptr &&
      event.syswm.msg->subsystem == SDL_SYSWM_X11) {
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == watched) destroyed = true;
  }
  return destroyed;
#else
  (void)event;
  return false;
#endif
}

}  // namespace kvarbunya
