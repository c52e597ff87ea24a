#include "hosts/terminal/terminfo.h"

#include <term.h>

#include "hosts/terminal/ncurses_wide.h"

// curses' own output function, the one its updates use: the byte goes into the
// screen's buffer. ncurses exports it (libtinfo, since 5.0) without declaring it.
extern "C" int _nc_outch(int);  // NOLINT(bugprone-reserved-identifier)

namespace kvarbunya {

namespace {

// tputs hands the bytes over one at a time, to a plain function.
std::string* appending_to = nullptr;

int AppendByte(int c) {
  appending_to->push_back(static_cast<char>(c));
  return c;
}

}  // namespace

const char* TerminfoString(const char* name) {
  const char* value = tigetstr(name);
  return value == nullptr || value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

void AppendTerminfo(std::string& out, const char* sequence) {
  if (sequence == nullptr) return;
  appending_to = &out;
  tputs(sequence, 1, AppendByte);
  appending_to = nullptr;
}

void SendThroughCurses(const char* sequence) {
  if (sequence != nullptr) tputs(sequence, 1, _nc_outch);
}

void SendBytesThroughCurses(std::string_view bytes) {
  for (const char byte : bytes) _nc_outch(static_cast<unsigned char>(byte));
}

std::string TerminfoBytes(const char* name) {
  std::string out;
  AppendTerminfo(out, TerminfoString(name));
  return out;
}

}  // namespace kvarbunya
