// The window console itself, under SDL's dummy video driver: events are put into SDL's
// queue by hand, the window's title is read back from SDL, and what it draws from the
// window's own pixels. Each test is a process of its own (CTest runs them one by one).
#include "hosts/window/window_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "console/console_window.h"
#include "console/runtime_error.h"
#include "console/story_text.h"
#include "hosts/window/layout.h"

namespace kvarbunya {
namespace {

class WindowHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    host_ = OpenWindowHost();
    ASSERT_NE(host_, nullptr);
    window_ = SdlWindowOf(*host_);
    ASSERT_NE(window_, nullptr);
    // The window's size, told first (and again as SDL reports the window's size).
    const std::vector<HostEvent> events = PollAll();
    ASSERT_FALSE(events.empty());
    for (const HostEvent& event : events) ASSERT_EQ(event.type, HostEvent::Type::kResize);
    first_ = events.back();
  }

  void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }
  void PushText(const char* utf8) {
    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = SDL_GetWindowID(window_);
    SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    Push(event);
  }
  void PushKey(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers) {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(window_);
    event.key.state = SDL_PRESSED;
    event.key.keysym = {scancode, key, modifiers, 0};
    Push(event);
  }
  void PushWindowEvent(Uint8 what) {
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(window_);
    event.window.event = what;
    Push(event);
  }
  // The left button pressed, moved or let go over the middle of a cell of the view (or
  // `dx` pixels right of it).
  void PushMouse(Uint32 type, int row, int column, int dx = 0) {
    const WindowTextArea text = TextAreaOf(*host_);
    SDL_Event event = {};
    event.type = type;
    const int x = text.x + column * text.cell_width + text.cell_width / 2 + dx;
    const int y = text.y + row * text.cell_height + text.cell_height / 2;
    if (type == SDL_MOUSEMOTION) {
      event.motion.windowID = SDL_GetWindowID(window_);
      event.motion.x = x;
      event.motion.y = y;
    } else {
      event.button.windowID = SDL_GetWindowID(window_);
      event.button.button = SDL_BUTTON_LEFT;
      event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      event.button.x = x;
      event.button.y = y;
    }
    Push(event);
  }
  // The console waits for a key, which comes at once: the window shows its frame. What
  // showing it brought (the window's own events) is taken too.
  void Present(ConsoleWindow& console) {
    PushKey(SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE);  // and its text, as SDL brings it
    PushText(" ");
    ASSERT_EQ(console.WaitForKey(), ' ');
    for (const HostEvent& event : PollAll()) EXPECT_EQ(event.type, HostEvent::Type::kResize);
  }
  std::vector<HostEvent> PollAll() {
    std::vector<HostEvent> events;
    while (const auto event = host_->PollEvent()) events.push_back(*event);
    return events;
  }

  std::unique_ptr<ConsoleHost> host_;
  SDL_Window* window_ = nullptr;
  HostEvent first_;
};

TEST_F(WindowHostTest, TellsTheViewItsSizeInWholeCells) {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  // The dummy display is 1024 x 768: too narrow for all 117 columns at the size we like
  // best, so the font is made smaller until they fit.
  EXPECT_LE(width, 1024);
  EXPECT_EQ(first_.rows, ConsoleWindow::kRows);
  EXPECT_EQ(first_.columns, ConsoleWindow::kColumns);
  // A smaller window: fewer cells, told as a resize.
  SDL_SetWindowSize(window_, width / 2, height / 3);
  const std::vector<HostEvent> events = PollAll();
  ASSERT_FALSE(events.empty());
  const HostEvent last = events.back();
  EXPECT_EQ(last.type, HostEvent::Type::kResize);
  EXPECT_LT(last.rows, ConsoleWindow::kRows);
  EXPECT_LT(last.columns, ConsoleWindow::kColumns);
  EXPECT_GT(last.rows, ConsoleWindow::kRows / 3 - 3);
  EXPECT_GT(last.columns, ConsoleWindow::kColumns / 2 - 3);
}

TEST_F(WindowHostTest, InputBecomesEvents) {
  PushText("4 Жук😀");
  PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);
  PushKey(SDLK_a, SDL_SCANCODE_A, KMOD_NONE);  // its character comes as text, not here
  PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
  PushKey(SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE);
  SDL_Event wheel = {};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = SDL_GetWindowID(window_);
  wheel.wheel.y = 1;
  wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  Push(wheel);
  PushKey(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL);
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  Push(quit);
  const std::vector<HostEvent> expected = {
      HostEvent::Key('4'),
      HostEvent::Key(' '),
      HostEvent::Key(0xC6),
      HostEvent::Key(0xF3),
      HostEvent::Key(0xEA),
      HostEvent::Key(kKeyEnter),
      HostEvent::Key(kKeyEscape),
      HostEvent::Scroll(ScrollCommand::kPageDown),
      HostEvent::Scroll(ScrollCommand::kLineUp),
      HostEvent::Scroll(ScrollCommand::kLineUp),
      HostEvent::Scroll(ScrollCommand::kLineUp),
      HostEvent::Break(),
      HostEvent::Close(),
      HostEvent::Close(),
  };
  EXPECT_EQ(PollAll(), expected);
}

// A signal's handler only sets a flag and wakes the forwarder, which posts an event:
// the wait that blocks in SDL's queue wakes up with the break key or the close.
TEST_F(WindowHostTest, SignalsWakeTheWait) {
  struct Case {
    int signal;
    HostEvent event;
  };
  for (const Case& c : {Case{SIGINT, HostEvent::Break()}, Case{SIGTERM, HostEvent::Close()},
                        Case{SIGHUP, HostEvent::Close()}}) {
    SCOPED_TRACE(c.signal);
    std::raise(c.signal);
    EXPECT_EQ(host_->WaitEvent(WaitKind::kKey), c.event);
  }
}

// Both signals before the window looks: the close comes first, as in every console.
TEST_F(WindowHostTest, ACloseAndABreakTogetherComeCloseFirst) {
  std::raise(SIGINT);
  std::raise(SIGTERM);
  EXPECT_EQ(host_->WaitEvent(WaitKind::kKey), HostEvent::Close());
  EXPECT_EQ(host_->WaitEvent(WaitKind::kKey), HostEvent::Break());
}

// Whether a pixel of a band of the window's pixels is as `wanted` (r, g, b) says.
template <typename Wanted>
bool AnyPixel(SDL_Surface* surface, const PixelRect& band, Wanted wanted) {
  for (int y = band.y; y < band.y + band.height; ++y) {
    for (int x = band.x; x < band.x + band.width; ++x) {
      Uint8 r = 0, g = 0, b = 0;
      const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
      Uint32 pixel = 0;
      SDL_memcpy(&pixel, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
      SDL_GetRGB(pixel, surface->format, &r, &g, &b);
      if (wanted(r, g, b)) return true;
    }
  }
  return false;
}

// Whether a cell band of the window's pixels holds any ink.
bool Inked(SDL_Surface* surface, const PixelRect& band) {
  return AnyPixel(surface, band, [](Uint8 r, Uint8 g, Uint8 b) { return r < 128 && g < 128 && b < 128; });
}

// Whether it has a pixel of exactly this colour.
bool HasColour(SDL_Surface* surface, const PixelRect& band, Uint8 r, Uint8 g, Uint8 b) {
  return AnyPixel(surface, band, [=](Uint8 pr, Uint8 pg, Uint8 pb) { return pr == r && pg == g && pb == b; });
}

TEST_F(WindowHostTest, ShowsTheTextTheTitleAndTheGameOverTitle) {
  ConsoleWindow console(*host_);
  console.WriteLine("        КВАРБУНЯ"_line);
  console.WriteLine("Жили-были"_line);
  PushText("x");
  EXPECT_EQ(console.WaitForKey(), 'x');
  // The window was drawn before the wait: its title, and ink on the two rows of text.
  EXPECT_STREQ(SDL_GetWindowTitle(window_), "Кварбуня. Версия 1.5");
  EXPECT_TRUE(SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN);
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  ASSERT_NE(surface, nullptr);
  const WindowTextArea text = TextAreaOf(*host_);
  const PixelSize cell{text.cell_width, text.cell_height};
  ASSERT_GT(cell.width, 3);
  ASSERT_GT(cell.height, 6);
  // The margin: about half a cell of paper before the text.
  EXPECT_GE(text.x, cell.width / 2);
  EXPECT_GE(text.y, cell.height / 2);
  EXPECT_FALSE(Inked(surface, {0, 0, text.x, surface->h - kBarThicknessPoints}));
  const auto band = [&](int row, int from, int to) {
    return PixelRect{text.x + from * cell.width, text.y + row * cell.height, (to - from) * cell.width,
                     cell.height};
  };
  EXPECT_FALSE(Inked(surface, band(0, 0, 8)));  // the eight blanks
  EXPECT_TRUE(Inked(surface, band(0, 8, 16)));
  EXPECT_TRUE(Inked(surface, band(1, 0, 9)));
  EXPECT_FALSE(Inked(surface, band(1, 10, ConsoleWindow::kColumns)));
  for (int row = 2; row < ConsoleWindow::kRows; ++row) {
    SCOPED_TRACE(row);
    EXPECT_FALSE(Inked(surface, band(row, 0, ConsoleWindow::kColumns)));
  }
  // The finished state: the other title, drawn before it waits to be closed.
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  console.RunFinishedState();
  EXPECT_STREQ(SDL_GetWindowTitle(window_), "Игра окончена");
}

TEST_F(WindowHostTest, TheWindowOpensWithTheFirstLine) {
  ConsoleWindow console(*host_);
  PushText("x");
  EXPECT_EQ(host_->WaitEvent(WaitKind::kKey), HostEvent::Key('x'));
  EXPECT_FALSE(SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN);
  console.WriteLine("Жили-были"_line);
  PushText("y");
  EXPECT_EQ(console.WaitForKey(), 'y');
  EXPECT_TRUE(SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN);
}

TEST_F(WindowHostTest, ScrollBarsScrollTheView) {
  ConsoleWindow console(*host_);
  for (int i = 0; i < 45; ++i) console.WriteLine("Строка"_line);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  SDL_SetWindowSize(window_, width, height / 2);
  console.WriteLine("Еще строка"_line);  // the console takes the resize after the line
  Present(console);
  const auto event = [&](const SDL_Event& e) {
    Push(e);
    return PollAll();
  };
  EXPECT_TRUE(console.ViewTop() > 0);
  // A press on the vertical bar's up arrow.
  SDL_Event press = {};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.windowID = SDL_GetWindowID(window_);
  press.button.button = SDL_BUTTON_LEFT;
  press.button.state = SDL_PRESSED;
  press.button.x = width - kBarThicknessPoints / 2;
  press.button.y = 2;
  EXPECT_EQ(event(press), std::vector<HostEvent>{HostEvent::Scroll(ScrollCommand::kLineUp)});
  // On the track just below the up arrow, above the thumb at the bottom: a page up.
  press.button.y = kBarThicknessPoints + 2;
  EXPECT_EQ(event(press), std::vector<HostEvent>{HostEvent::Scroll(ScrollCommand::kPageUp)});
}

// The window's own keys: none reaches the game. Zoom changes the cell; Ctrl+0 gives the
// first one back; a chord's text (Alt+5, Ctrl+0) is no key.
TEST_F(WindowHostTest, ZoomKeysAndChordsDeliverNothing) {
  const WindowTextArea first = TextAreaOf(*host_);
  const auto chord = [&](SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers, const char* text) {
    PushKey(key, scancode, modifiers);
    PushText(text);  // what SDL's text input brings with it
    return PollAll();
  };
  const auto no_key = [](const std::vector<HostEvent>& events) {
    for (const HostEvent& event : events) {
      if (event.type != HostEvent::Type::kResize) return false;
    }
    return true;
  };
  EXPECT_TRUE(no_key(chord(SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_LCTRL, "=")));
  const WindowTextArea zoomed = TextAreaOf(*host_);
  EXPECT_GT(zoomed.cell_width, first.cell_width);
  EXPECT_GT(zoomed.cell_height, first.cell_height);
  EXPECT_TRUE(no_key(chord(SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_LCTRL, "-")));
  EXPECT_TRUE(no_key(chord(SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_LCTRL, "-")));
  EXPECT_LT(TextAreaOf(*host_).cell_width, first.cell_width);
  EXPECT_TRUE(no_key(chord(SDLK_0, SDL_SCANCODE_0, KMOD_LCTRL, "0")));
  EXPECT_EQ(TextAreaOf(*host_).cell_width, first.cell_width);
  EXPECT_EQ(TextAreaOf(*host_).cell_height, first.cell_height);
  EXPECT_TRUE(chord(SDLK_5, SDL_SCANCODE_5, KMOD_LALT, "5").empty());
  EXPECT_TRUE(chord(SDLK_5, SDL_SCANCODE_5, KMOD_LGUI, "5").empty());
  // Typing after a chord types again.
  EXPECT_EQ(chord(SDLK_5, SDL_SCANCODE_5, KMOD_NONE, "5"), std::vector<HostEvent>{HostEvent::Key('5')});
}

// A drag over the text selects it; Ctrl+Shift+C copies it (and is no break); Escape
// clears the selection and is then no key, as it is again once nothing is selected.
TEST_F(WindowHostTest, ADragSelectsCtrlShiftCCopiesEscapeClears) {
  ConsoleWindow console(*host_);
  console.WriteLine("Жили-были дед да баба"_line);
  Present(console);
  const auto mouse = [&](Uint32 type, int column) { PushMouse(type, 0, column); };
  SDL_SetClipboardText("");
  // Backwards, from the last letter of «дед» past its first and back to it.
  mouse(SDL_MOUSEBUTTONDOWN, 12);
  mouse(SDL_MOUSEMOTION, 9);
  mouse(SDL_MOUSEMOTION, 10);
  mouse(SDL_MOUSEBUTTONUP, 10);
  PushKey(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LSHIFT);
  EXPECT_TRUE(PollAll().empty());
  char* copied = SDL_GetClipboardText();
  EXPECT_STREQ(copied, "дед");
  SDL_free(copied);
  PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
  EXPECT_TRUE(PollAll().empty());
  PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
  EXPECT_EQ(PollAll(), std::vector<HostEvent>{HostEvent::Key(kKeyEscape)});
  // Nothing selected: Ctrl+Shift+C copies nothing, and Ctrl+C is still the break key.
  SDL_SetClipboardText("before");
  PushKey(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LSHIFT);
  PushKey(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL);
  EXPECT_EQ(PollAll(), std::vector<HostEvent>{HostEvent::Break()});
  copied = SDL_GetClipboardText();
  EXPECT_STREQ(copied, "before");
  SDL_free(copied);
}

// A click on an option types its key; one on the text at a pause goes on, as Enter; one
// beside the options is nothing. A press that moves a few pixels is still a click; one
// that moves further selects, and goes on with nothing.
TEST_F(WindowHostTest, AClickChoosesAnOptionOrGoesOnAndADragSelects) {
  ConsoleWindow console(*host_);
  console.WriteLine("Что делать?"_line);
  console.WriteLine("1. Убежать"_line);
  console.WriteLine("2. Остаться"_line);
  PollAll();
  PushMouse(SDL_MOUSEBUTTONDOWN, 2, 3);
  PushMouse(SDL_MOUSEMOTION, 2, 3, 2);
  PushMouse(SDL_MOUSEBUTTONUP, 2, 3, 2);
  EXPECT_EQ(console.WaitForKey(WaitHint::kMenu), '2');
  PushMouse(SDL_MOUSEBUTTONDOWN, 0, 1);
  PushMouse(SDL_MOUSEBUTTONUP, 0, 1);
  EXPECT_EQ(console.WaitForKey(), kKeyEnter);
  PushMouse(SDL_MOUSEBUTTONDOWN, 0, 1);
  PushMouse(SDL_MOUSEBUTTONUP, 0, 1);
  PushText("1");
  EXPECT_EQ(console.WaitForKey(WaitHint::kMenu), '1');
  // A drag over the option, which the menu's frame still offers, types nothing.
  SDL_SetClipboardText("before");
  PushMouse(SDL_MOUSEBUTTONDOWN, 1, 0);
  PushMouse(SDL_MOUSEMOTION, 1, 4);
  PushMouse(SDL_MOUSEBUTTONUP, 1, 4);
  EXPECT_TRUE(PollAll().empty());
  PushKey(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LSHIFT);
  EXPECT_TRUE(PollAll().empty());
  char* copied = SDL_GetClipboardText();
  EXPECT_STREQ(copied, "1. Уб");
  SDL_free(copied);
}

// As in a desktop's terminal: Ctrl+C while text is selected copies it and clears the
// selection, and is no break; the next Ctrl+C, with nothing selected, is the break key.
// (The X primary selection a drag sets is window_xvfb.py's: SDL's dummy driver has none.)
TEST_F(WindowHostTest, CtrlCCopiesASelectionAndClearsItThenBreaks) {
  ConsoleWindow console(*host_);
  console.WriteLine("Жили-были дед да баба"_line);
  Present(console);
  SDL_SetClipboardText("before");
  PushMouse(SDL_MOUSEBUTTONDOWN, 0, 17);
  PushMouse(SDL_MOUSEMOTION, 0, 20);
  PushMouse(SDL_MOUSEBUTTONUP, 0, 20);
  EXPECT_TRUE(PollAll().empty());
  PushKey(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL);
  EXPECT_TRUE(PollAll().empty());
  char* copied = SDL_GetClipboardText();
  EXPECT_STREQ(copied, "баба");
  SDL_free(copied);
  PushKey(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL);
  EXPECT_EQ(PollAll(), std::vector<HostEvent>{HostEvent::Break()});
}

// A selection stays on its text while printing moves the rows up, and goes with it.
TEST_F(WindowHostTest, ASelectionFollowsItsTextAsTheBufferScrolls) {
  ConsoleWindow console(*host_);
  for (int i = 0; i < ConsoleWindow::kRows - 2; ++i) console.WriteLine("Строка"_line);
  console.WriteLine("Жили-были дед да баба"_line);  // on row 38
  Present(console);
  const WindowTextArea text = TextAreaOf(*host_);
  const int top = console.ViewTop();
  const auto press = [&](Uint32 type, int column) {
    SDL_Event event = {};
    event.type = type;
    event.button.windowID = SDL_GetWindowID(window_);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = text.x + column * text.cell_width + text.cell_width / 2;
    event.button.y = text.y + (ConsoleWindow::kRows - 2 - top) * text.cell_height + text.cell_height / 2;
    if (type == SDL_MOUSEMOTION) {
      event.motion.x = event.button.x;
      event.motion.y = event.button.y;
    }
    Push(event);
  };
  press(SDL_MOUSEBUTTONDOWN, 10);
  press(SDL_MOUSEMOTION, 12);
  press(SDL_MOUSEBUTTONUP, 12);
  PollAll();
  // Three more lines move every row up twice: «дед» is on row 36 now.
  for (int i = 0; i < 3; ++i) console.WriteLine("Еще строка"_line);
  Present(console);
  PushKey(SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_LCTRL);
  PollAll();
  char* copied = SDL_GetClipboardText();
  EXPECT_STREQ(copied, "дед");
  SDL_free(copied);
  // Forty more take its row out of the buffer, and the selection with it.
  for (int i = 0; i < ConsoleWindow::kRows; ++i) console.WriteLine("Строка"_line);
  Present(console);
  SDL_SetClipboardText("before");
  PushKey(SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_LCTRL);
  PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);  // nothing to clear: a key
  EXPECT_EQ(PollAll(), std::vector<HostEvent>{HostEvent::Key(kKeyEscape)});
  copied = SDL_GetClipboardText();
  EXPECT_STREQ(copied, "before");
  SDL_free(copied);
}

// Once the game is over the window says so along its bottom, the whole buffer still in
// sight above; then Escape, q, й, Ctrl+D, Ctrl+C and F10 close it, each alone. Keys typed
// before (the same keys) were the game's, and close nothing.
TEST_F(WindowHostTest, TheEndShowsAndTheCloseKeysCloseItButNoneTypedBefore) {
  ConsoleWindow console(*host_);
  console.WriteLine("Жили-были"_line);
  Present(console);
  PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
  PushText("q");
  PushKey(SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE);
  PushKey(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL);
  PushKey(SDLK_END, SDL_SCANCODE_END, KMOD_NONE);  // no key: what follows them shows they went
  EXPECT_EQ(host_->WaitEvent(WaitKind::kFinished), HostEvent::Scroll(ScrollCommand::kBottom));
  // The end line took its room: the font shows all of the buffer above it where it can
  // stay readable; on the dummy's 768 rows of pixels, a row or two fewer.
  const HostEvent resized = host_->WaitEvent(WaitKind::kFinished);
  EXPECT_EQ(resized.type, HostEvent::Type::kResize);
  EXPECT_EQ(resized.columns, ConsoleWindow::kColumns);
  EXPECT_GE(resized.rows, ConsoleWindow::kRows - 3);
  const struct {
    const char* what;
    std::function<void()> press;
  } closes[] = {
      {"Escape", [&] { PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE); }},
      {"q", [&] { PushText("q"); }},
      {"й", [&] { PushText("й"); }},
      {"Ctrl+D", [&] { PushKey(SDLK_d, SDL_SCANCODE_D, KMOD_LCTRL); }},
      {"Ctrl+C", [&] { PushKey(SDLK_c, SDL_SCANCODE_C, KMOD_RCTRL); }},
      {"F10", [&] { PushKey(SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE); }},
  };
  for (const auto& close : closes) {
    SCOPED_TRACE(close.what);
    close.press();
    EXPECT_EQ(host_->WaitEvent(WaitKind::kFinished), HostEvent::Close());
  }
  // Other keys are nothing, and close nothing.
  PushText("x");
  PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);
  PushKey(SDLK_F10, SDL_SCANCODE_F10, KMOD_LCTRL);
  PushKey(SDLK_HOME, SDL_SCANCODE_HOME, KMOD_NONE);
  EXPECT_EQ(host_->WaitEvent(WaitKind::kFinished), HostEvent::Key('x'));
  EXPECT_EQ(host_->WaitEvent(WaitKind::kFinished), HostEvent::Key(kKeyEnter));
  EXPECT_EQ(host_->WaitEvent(WaitKind::kFinished), HostEvent::Scroll(ScrollCommand::kTop));
  // What it drew: the text above, and the end line's paper and words below the bars.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  ASSERT_NE(surface, nullptr);
  const WindowTextArea area = TextAreaOf(*host_);
  ASSERT_GT(area.end_line_height, area.cell_height);
  EXPECT_EQ(area.end_line_y + area.end_line_height, surface->h);
  EXPECT_GE(area.end_line_y, area.y + resized.rows * area.cell_height + kBarThicknessPoints);
  EXPECT_TRUE(Inked(surface, {area.x, area.y, 9 * area.cell_width, area.cell_height}));
  const PixelRect end_line{0, area.end_line_y, surface->w, area.end_line_height};
  EXPECT_TRUE(HasColour(surface, end_line, 244, 244, 244));
  EXPECT_TRUE(Inked(surface, end_line));
}

// The error box waits for its OK: a key that is no OK leaves it; Enter, a close or a
// break signal, or closing the window ends it. Each returns (a box that did not would
// hang the test).
TEST_F(WindowHostTest, TheErrorBoxGivesWayToOkSignalsAndClosing) {
  ConsoleWindow console(*host_);
  console.WriteLine("Жили-были"_line);
  struct Case {
    const char* what;
    std::function<void()> dismiss;
  };
  const Case cases[] = {
      {"Enter", [&] { PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE); }},
      {"SIGTERM", [] { std::raise(SIGTERM); }},
      {"SIGHUP", [] { std::raise(SIGHUP); }},
      {"SIGINT", [] { std::raise(SIGINT); }},
      {"the close button", [&] { PushWindowEvent(SDL_WINDOWEVENT_CLOSE); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PushText("x");
    PushKey(SDLK_x, SDL_SCANCODE_X, KMOD_NONE);
    c.dismiss();
    host_->ReportError(RunTimeError{106, 0x0002, 0x0001});
    // What came for the box is not left for the game.
    EXPECT_TRUE(PollAll().empty());
  }
}

// The box has a stop sign, as the page's: a red disc beside the message, a white ✖ in it,
// whose strokes cross in the disc's middle.
TEST_F(WindowHostTest, TheErrorBoxHasAStopSign) {
  ConsoleWindow console(*host_);
  console.WriteLine("Жили-были"_line);
  PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);
  console.ReportError(RunTimeError{106, 0x0002, 0x0001});
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  ASSERT_NE(surface, nullptr);
  // The red pixels' bounds: a square, two rows of text high.
  int left = surface->w, right = -1, top = surface->h, bottom = -1;
  for (int y = 0; y < surface->h; ++y) {
    for (int x = 0; x < surface->w; ++x) {
      if (!HasColour(surface, {x, y, 1, 1}, 196, 43, 28)) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  ASSERT_GE(right, 0) << "no stop sign";
  const int cell_height = TextAreaOf(*host_).cell_height;
  EXPECT_NEAR(right - left + 1, 2 * cell_height, 1);
  EXPECT_NEAR(bottom - top + 1, 2 * cell_height, 1);
  const int cx = (left + right) / 2;
  const int cy = (top + bottom) / 2;
  EXPECT_TRUE(HasColour(surface, {cx, cy, 1, 1}, 255, 255, 255));
  // Beside the crossing, between the strokes, the disc is red.
  const int off = (right - left) / 4;
  EXPECT_TRUE(HasColour(surface, {cx, cy - off, 1, 1}, 196, 43, 28));
  EXPECT_TRUE(HasColour(surface, {cx - off, cy, 1, 1}, 196, 43, 28));
}

}  // namespace
}  // namespace kvarbunya
