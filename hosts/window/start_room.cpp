// Before any library's constructor runs: where the address space leaves no room for the
// heap to start, GLib's constructor (SDL_ttf's HarfBuzz brings GLib) would end the game
// with its own words and SIGABRT before the game's first instruction. A function in the
// executable's preinit array runs before every library's constructor; it asks the heap
// for what they take together, and where even that is refused, the game ends as for no
// memory, with the line of that end, before anything has started. Compiled into every
// program that links the window (an interface source of kv_window_host): only an
// executable has a preinit array.
#include <unistd.h>

#include <cstdlib>

#include "console/runtime_error.h"

namespace kvarbunya {
namespace {

// More than the libraries' constructors ask of the heap before main, together (GLib's,
// fontconfig's, libstdc++'s pool for exceptions among them).
constexpr std::size_t kStartRoom = 96 * 1024;

void CheckStartRoom(int, char**, char**) {
  void* room = std::malloc(kStartRoom);
  if (room != nullptr) {
    std::free(room);
    return;
  }
  static constexpr char kLine[] = "Runtime error 203: no memory left, not even for its report.\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
  _exit(kErrorOutOfMemory);
}

[[gnu::used, gnu::section(".preinit_array")]] void (*const kCheckStartRoom)(int, char**,
                                                                            char**) = CheckStartRoom;

}  // namespace
}  // namespace kvarbunya
