// What the terminal console makes of TERM: the description it starts with, and the
// title sequence the terminal (or the multiplexer around it) takes.
#include "hosts/terminal/terminal_kind.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kvarbunya {
namespace {

TEST(TerminalKind, TheDescriptionForATerm) {
  // A machine like Debian 12's: xterm's descriptions, none for the newer terminals.
  const std::set<std::string> installed = {"xterm", "xterm-256color", "screen", "tmux-256color", "linux"};
  const auto known = [&](const std::string& name) { return installed.count(name) > 0; };
  const std::set<std::string> only_xterm = {"xterm"};
  const auto only_plain_xterm = [&](const std::string& name) { return only_xterm.count(name) > 0; };
  struct Case {
    const char* term;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"xterm-256color", "xterm-256color"},  // its own
      {"linux", "linux"},
      {"xterm-kitty", "xterm-256color"},  // unknown, but follows xterm
      {"xterm-ghostty", "xterm-256color"},
      {"alacritty", "xterm-256color"},
      {"alacritty-direct", "xterm-256color"},
      {"foot", "xterm-256color"},
      {"foot-extra", "xterm-256color"},
      {"wezterm", "xterm-256color"},
      {"st-256color", "xterm-256color"},  // whose descriptions come only with ncurses-term
      {"konsole-256color", "xterm-256color"},
      {"vte-256color", "xterm-256color"},
      {"gnome-256color", "xterm-256color"},
      {"mintty", "xterm-256color"},
      {"contour", "xterm-256color"},
      {"kv-no-such-terminal", std::nullopt},  // unknown, and nothing says it follows xterm
      {"footballterm", std::nullopt},         // a name that only starts like one
      {"xterm", "xterm"},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TerminfoNameFor(c.term, known), c.name) << c.term;
  }
  EXPECT_EQ(TerminfoNameFor("xterm-kitty", only_plain_xterm), std::optional<std::string>("xterm"));
}

TEST(TerminalKind, TheTitleSequenceForATerminal) {
  struct Case {
    const char* term;
    bool in_tmux, in_screen;
    TitleStyle style;
  };
  const Case cases[] = {
      {"xterm-256color", false, false, TitleStyle::kXterm},
      {"tmux-256color", true, false, TitleStyle::kXterm},
      {"screen", true, false, TitleStyle::kXterm},                   // tmux's own TERM
      {"screen-256color", false, true, TitleStyle::kScreen},         // GNU screen
      {"screen", true, true, TitleStyle::kScreen},                   // screen inside tmux
      {"screen.xterm-256color", false, false, TitleStyle::kScreen},  // screen, seen over ssh
      {"linux", false, false, TitleStyle::kNone},
      {"vt100", false, false, TitleStyle::kNone},
      {"stterm", false, false, TitleStyle::kNone},  // not st's family, as named
      {"st-256color", false, false, TitleStyle::kXterm},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TitleStyleFor(c.term, c.in_tmux, c.in_screen), c.style) << c.term;
  }
}

// One list says which terminals follow xterm: each that gets xterm's title gets its
// description too where its own is missing, and the other way round (tmux, whose
// description is always there, takes xterm's title alone).
TEST(TerminalKind, OneListForTheDescriptionAndTheTitle) {
  const auto only_xterm = [](const std::string& name) { return name == "xterm-256color"; };
  for (const char* term : {"xterm-kitty",
                           "alacritty",
                           "foot",
                           "wezterm",
                           "xterm-ghostty",
                           "vte-256color",
                           "gnome-256color",
                           "konsole-256color",
                           "konsole",
                           "st-256color",
                           "st",
                           "contour",
                           "mintty",
                           "rxvt-unicode-24bit",
                           "linux",
                           "vt100",
                           "stterm",
                           "kv-no-such-terminal",
                           "screen-256color",
                           "tmux-256color"}) {
    const bool follows = FollowsXterm(term);
    EXPECT_EQ(TerminfoNameFor(term, only_xterm).has_value(), follows) << term;
    if (std::string_view(term).substr(0, 4) != "tmux") {
      EXPECT_EQ(TitleStyleFor(term, false, false) == TitleStyle::kXterm, follows) << term;
    }
  }
  EXPECT_EQ(TitleStyleFor("tmux-256color", true, false), TitleStyle::kXterm);
}

// A TERM from the environment goes into the notice about an unknown terminal: whatever
// it holds, no control byte reaches the terminal that shows the notice.
TEST(TerminalKind, AnUnknownTermIsShownWithItsControlsEscaped) {
  struct Case {
    std::string term, shown;
  };
  const Case cases[] = {
      {"kv-no-such-terminal", "kv-no-such-terminal"},
      {"kv\033]2;pwned\007", "kv\\x1B]2;pwned\\x07"},  // a title sequence
      {"kv\033[2J\r\n\t", "kv\\x1B[2J\\x0D\\x0A\\x09"},
      {"kv\x7F", "kv\\x7F"},
      {"back\\slash", "back\\x5Cslash"},  // so that an escape shown means an escape
      {"\xC2\x9B"
       "31m",
       "\\u009B31m"},  // C1's CSI, in UTF-8
      {"\x9B"
       "31m",
       "\\x9B31m"},              // and as the lone byte, which is no UTF-8
      {"терминал", "терминал"},  // letters stay themselves
      {"\xD1"
       "x",
       "\\xD1x"},                           // a character cut short
      {"ok\xE2\x82", "ok\\xE2\\x82"},       // cut short by the end
      {"\xC0\xAF", "\\xC0\\xAF"},           // an overlong slash
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {std::string("a\0b", 3), "a\\x00b"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrintableTerm(c.term), c.shown) << c.shown;
  }
}

}  // namespace
}  // namespace kvarbunya
