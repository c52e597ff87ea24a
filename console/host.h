// The narrow interface between the console window and whatever shows it: a terminal,
// a plain stream, a desktop window, or a scripted host in tests. The window owns all
// state (buffer, cursor, view, titles, key queue); a host only shows it and feeds it
// events. Abstract so that tests can drive the whole game with a script.
//
// A host is bound to one window when the window is made (ConsoleWindow's constructor)
// and shows that window until it goes; window() is it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kvarbunya {

class ConsoleWindow;
struct Frame;
struct FrameChange;
struct RunTimeError;
struct StoryLine;

// The codes of the keys that are not printable characters, as every host delivers them.
inline constexpr unsigned char kKeyBackspace = 8;
inline constexpr unsigned char kKeyTab = 9;
inline constexpr unsigned char kKeyEnter = 13;
inline constexpr unsigned char kKeyEscape = 27;
// Ctrl with a letter is 1 to 26: Ctrl+A is 1.
constexpr unsigned char CtrlKey(char letter) { return static_cast<unsigned char>(letter - 'A' + 1); }

// What the window is waiting for when it asks for the next event.
enum class WaitKind {
  kKey,        // one key: a pause or a menu
  kTypedLine,  // characters of a typed line, up to Enter
  kFinished,   // nothing: the game is over and the window waits to be closed
};

// What the game waits for, as the toolkit tells the console: what a key does there is
// the game's business, but a host may offer what can be chosen (frame.h's choices).
enum class WaitHint : std::uint8_t {
  kPause,    // any key goes on
  kMenu,     // a menu: an option's digit
  kRestart,  // the restart prompt: Escape ends the game, any other key starts it again
  kNumber,   // a typed number, up to Enter
};

// Whether a menu (or the typed number) is asked for the first time or again after a key
// it does not list: asked again, its options are those printed the first time.
enum class Asked : std::uint8_t { kFirstTime, kAgain };

enum class ScrollCommand {
  kLineUp,
  kLineDown,
  kPageUp,
  kPageDown,
  kColumnLeft,
  kColumnRight,
  kTop,
  kBottom,
};

struct HostEvent {
  enum class Type {
    kKey,     // a key that produces a character: `key` holds its CP1251 code
    kScroll,  // the player scrolls the view: `scroll`
    kResize,  // the visible part of the window changed: `rows` x `columns`
    kBreak,   // Ctrl+C, Ctrl+Break
    kClose,   // the window is closed (or its terminal or input went away)
  };
  Type type = Type::kKey;
  unsigned char key = 0;
  ScrollCommand scroll = ScrollCommand::kLineDown;
  int rows = 0;
  int columns = 0;

  static HostEvent Key(unsigned char key) { return {Type::kKey, key, {}, 0, 0}; }
  static HostEvent Scroll(ScrollCommand command) { return {Type::kScroll, 0, command, 0, 0}; }
  static HostEvent Resize(int rows, int columns) { return {Type::kResize, 0, {}, rows, columns}; }
  static HostEvent Break() { return {Type::kBreak, 0, {}, 0, 0}; }
  static HostEvent Close() { return {Type::kClose, 0, {}, 0, 0}; }

  // Two events are the same when what they say is: a key's code, a scroll's command, a
  // resize's size; fields the type does not use are not compared.
  friend bool operator==(const HostEvent& a, const HostEvent& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
      case Type::kKey: return a.key == b.key;
      case Type::kScroll: return a.scroll == b.scroll;
      case Type::kResize: return a.rows == b.rows && a.columns == b.columns;
      case Type::kBreak:
      case Type::kClose: return true;
    }
    return false;
  }
};

class ConsoleHost {
 public:
  virtual ~ConsoleHost() = default;

  // A whole line was printed: a story line (its UTF-8 beside its CP1251), or a typed
  // line that Enter ended (CP1251 only). May throw WindowClosed (the output went away) or
  // RunTimeError (a failed write).
  virtual void LineWritten(const StoryLine& line) = 0;
  // What to show: called before each wait, and again when a resize or a scroll changes
  // it while waiting; at the start of the finished state and before the error report.
  // `frame` and `change` stay valid until the next call or until the window goes. A
  // host that shows no text (a plain stream) ignores it. May throw RunTimeError (a
  // failed write) as LineWritten may, but never with the state kError: the report
  // that follows is shown whatever the console does.
  virtual void Present(const Frame& frame, const FrameChange& change) {
    (void)frame;
    (void)change;
  }
  // Whether this host paints frames at all: one that only writes lines out (a plain
  // stream) says no, and no frame is made for it.
  virtual bool ShowsFrames() const { return true; }
  // An event that is already waiting, without blocking; called after every printed line.
  virtual std::optional<HostEvent> PollEvent() = 0;
  // Blocks, without using the processor, until the next event.
  virtual HostEvent WaitEvent(WaitKind kind) = 0;
  // Shows the run-time error report (FormatRunTimeError's text) and returns once it is
  // dismissed. The frame presented just before shows the state kError.
  virtual void ReportError(const RunTimeError& error) = 0;

 protected:
  ConsoleHost() = default;
  ConsoleHost(const ConsoleHost&) = delete;
  ConsoleHost& operator=(const ConsoleHost&) = delete;

  // The window this host shows; nullptr before one is made and after it is gone.
  const ConsoleWindow* window() const { return window_; }

 private:
  friend class ConsoleWindow;
  const ConsoleWindow* window_ = nullptr;
};

}  // namespace kvarbunya
