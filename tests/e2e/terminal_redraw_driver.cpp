// Paints roads of the story through the terminal console's painter, into curses on a
// file rather than a terminal, and keeps the bytes of every update: once as the game
// sends them, each picture after the last, and once with every picture drawn afresh on
// a cleared screen. terminal_redraw.py plays both into a terminal and compares them.
//
// Usage: kv_terminal_redraw_driver SCRIPT ROWS COLUMNS UPDATES AFRESH
// SCRIPT is a line per step, its first letter what it is:
//   R title   a road begins: a new window
//   L text    a line printed (UTF-8)
//   K code    a key pressed at a wait, its CP1251 code in decimal
//   T text    a typed line: its characters, each at a wait, then Enter
//   S name    a scroll of the view (up, down, page-up, page-down, top, bottom) at a wait
// and the last steps of a road are printed and then shown at one more wait. UPDATES and
// AFRESH get the bytes of each picture, each a 32-bit length in this machine's order and
// the bytes; the first one also holds what curses sent while it started.
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/console_window.h"
#include "console/cp1251.h"
#include "console/host.h"
#include "console/runtime_error.h"
#include "console/story_text.h"
#include "hosts/terminal/layout.h"
#include "hosts/terminal/ncurses_wide.h"
#include "hosts/terminal/painter.h"
#include "hosts/terminal/picture.h"
#include "tests/support/terminal_frames_host.h"

namespace kvarbunya {
namespace {

struct Step {
  char kind = 'L';
  std::string text;
};

struct Road {
  std::string title;
  std::vector<Step> steps;
};

std::vector<Road> ReadScript(const char* path) {
  std::ifstream in(path);
  std::vector<Road> roads;
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 2 || line[1] != ' ') continue;
    if (line[0] == 'R') {
      roads.push_back({line.substr(2), {}});
    } else if (!roads.empty()) {
      roads.back().steps.push_back({line[0], line.substr(2)});
    }
  }
  return roads;
}

// The updates curses sends a file: every picture's bytes, cut where each update ends.
class Updates {
 public:
  explicit Updates(std::FILE* out) : fd_(fileno(out)) {}
  std::string Take() {
    struct stat about {};
    fstat(fd_, &about);
    std::string bytes(std::size_t(about.st_size) - taken_, '\0');
    if (!bytes.empty() && pread(fd_, bytes.data(), bytes.size(), off_t(taken_)) != ssize_t(bytes.size())) {
      std::cerr << "the updates could not be read back\n";
      std::exit(1);
    }
    taken_ += bytes.size();
    return bytes;
  }

 private:
  int fd_;
  std::size_t taken_ = 0;
};

// Shows a window's frames as the terminal console does, a picture at every wait, and
// answers each wait with the next of the events it is given.
class PaintingHost final : public test_support::TerminalFramesHost {
 public:
  PaintingHost(TerminalPainter& painter, bool afresh, Updates& updates, std::ofstream& out)
      : TerminalFramesHost(LayOutFrame(LINES, COLS)),
        painter_(painter),
        afresh_(afresh),
        updates_(updates),
        out_(out) {}

  void Then(HostEvent event) { events_.push_back(event); }

  HostEvent WaitEvent(WaitKind) override {
    if (afresh_) painter_.StartAfresh();
    PaintPicture(picture_, LINES, COLS, ShownFrame(), Layout(), nullptr, true);
    painter_.Show(picture_, TakeMoves());
    const std::string bytes = updates_.Take();
    const auto size = static_cast<std::uint32_t>(bytes.size());
    out_.write(reinterpret_cast<const char*>(&size), sizeof size);
    out_.write(bytes.data(), std::streamsize(bytes.size()));
    if (events_.empty()) return HostEvent::Close();
    const HostEvent event = events_.front();
    events_.pop_front();
    return event;
  }

 private:
  TerminalPainter& painter_;
  bool afresh_;
  Updates& updates_;
  std::ofstream& out_;
  TerminalPicture picture_{TerminalGrid(0, 0),
                           std::nullopt};  // painted into for each update, as the game does
  std::deque<HostEvent> events_;
};

const std::map<std::string, ScrollCommand> kScrolls = {
    {"up", ScrollCommand::kLineUp},      {"down", ScrollCommand::kLineDown},
    {"page-up", ScrollCommand::kPageUp}, {"page-down", ScrollCommand::kPageDown},
    {"top", ScrollCommand::kTop},        {"bottom", ScrollCommand::kBottom},
};

std::string Cp1251(const std::string& utf8) {
  const std::optional<std::string> text = Utf8ToCp1251(utf8);
  if (!text) {
    std::cerr << "not CP1251: " << utf8 << "\n";
    std::exit(1);
  }
  return *text;
}

// Plays one road through `host`'s window: its lines printed, and at each wait the
// events that answer it given to the host first.
void PlayRoad(const Road& road, PaintingHost& host) {
  ConsoleWindow window(host);
  for (const Step& step : road.steps) {
    switch (step.kind) {
      case 'L': window.WriteLine(Cp1251(step.text)); break;
      case 'S': host.Then(HostEvent::Scroll(kScrolls.at(step.text))); break;
      case 'K':
        host.Then(HostEvent::Key(static_cast<unsigned char>(std::stoi(step.text))));
        window.WaitForKey();
        break;
      case 'T':
        for (const char c : Cp1251(step.text)) host.Then(HostEvent::Key(static_cast<unsigned char>(c)));
        host.Then(HostEvent::Key(kKeyEnter));
        window.ReadTypedLine();
        break;
      default: break;
    }
  }
  host.Then(HostEvent::Key(' '));
  window.WaitForKey();  // the road's last picture
}

// Every road at the size in LINES and COLUMNS, through one painter on one screen, its
// updates into `path`.
void PaintRoads(const std::vector<Road>& roads, bool afresh, const char* path) {
  std::FILE* to = std::tmpfile();
  std::FILE* from = std::fopen("/dev/null", "r");
  SCREEN* screen = to != nullptr && from != nullptr ? newterm("xterm-256color", to, from) : nullptr;
  if (screen == nullptr) {
    std::cerr << "curses did not start on xterm-256color\n";
    std::exit(1);
  }
  // As the terminal console's session sets curses up.
  endwin();
  nonl();
  typeahead(-1);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, TRUE);
  std::ofstream out(path, std::ios::binary);
  Updates updates(to);
  {
    TerminalPainter painter(true);
    for (const Road& road : roads) {
      PaintingHost host(painter, afresh, updates, out);
      PlayRoad(road, host);
    }
  }
  endwin();
  delscreen(screen);
  std::fclose(to);
  std::fclose(from);
  if (!out) {
    std::cerr << "could not write " << path << "\n";
    std::exit(1);
  }
}

}  // namespace
}  // namespace kvarbunya

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: kv_terminal_redraw_driver SCRIPT ROWS COLUMNS UPDATES AFRESH\n";
    return 2;
  }
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) {
    std::cerr << "no C.UTF-8 locale\n";
    return 1;
  }
  // curses takes the size of a screen that is no terminal from these.
  setenv("LINES", argv[2], 1);
  setenv("COLUMNS", argv[3], 1);
  const std::vector<kvarbunya::Road> roads = kvarbunya::ReadScript(argv[1]);
  if (roads.empty()) {
    std::cerr << "no roads in " << argv[1] << "\n";
    return 2;
  }
  kvarbunya::PaintRoads(roads, false, argv[4]);
  kvarbunya::PaintRoads(roads, true, argv[5]);
  return 0;
}
