// A fault for the window's tests, preloaded into the game (LD_PRELOAD): no thread can
// start, as in a cgroup whose pids are all taken, or under an address-space limit that
// leaves no room for a thread's stack. The game itself is unchanged.
#include <pthread.h>

#include <cerrno>

extern "C" int pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; }
