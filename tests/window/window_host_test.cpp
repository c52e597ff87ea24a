// The window console itself, under SDL's dummy video driver: events are put into SDL's
// queue by hand, the window's title is read back from SDL, and what it draws from the
// window's own pixels. Each test is a process of its own (CTest runs them one by one).
#include "hosts/window/window_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console_window.h"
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
  EXPECT_EQ(host_->WaitEvent(WaitKind::kFinished), HostEvent::Break());
}

// Whether a cell band of the window's pixels holds any ink.
bool Inked(SDL_Surface* surface, const PixelRect& band) {
  for (int y = band.y; y < band.y + band.height; ++y) {
    for (int x = band.x; x < band.x + band.width; ++x) {
      Uint8 r = 0, g = 0, b = 0;
      const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
      Uint32 pixel = 0;
      SDL_memcpy(&pixel, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
      SDL_GetRGB(pixel, surface->format, &r, &g, &b);
      if (r < 128 && g < 128 && b < 128) return true;
    }
  }
  return false;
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
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  const PixelSize cell{(width - kBarThicknessPoints) / ConsoleWindow::kColumns,
                       (height - kBarThicknessPoints) / ConsoleWindow::kRows};
  ASSERT_GT(cell.width, 3);
  ASSERT_GT(cell.height, 6);
  const auto band = [&](int row, int from, int to) {
    return PixelRect{from * cell.width, row * cell.height, (to - from) * cell.width, cell.height};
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

}  // namespace
}  // namespace kvarbunya
