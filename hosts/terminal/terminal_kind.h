// What the terminal named by TERM (and the multiplexer around it) takes: which
// description to start curses with, and how to set its title. Pure: names in, choices
// out, so that tests need no terminal.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kvarbunya {

// Whether `term` names a terminal that follows xterm (xterm-*, alacritty, foot, kitty,
// wezterm, ghostty, VTE's and GNOME's, konsole, st, contour, mintty, rxvt, each with its
// variants): one list, for the description and for the title.
bool FollowsXterm(std::string_view term);

// The description to use for `term`: its own where `known` says there is one; for a
// terminal that follows xterm whose description is not installed, xterm-256color, or
// failing that xterm; nullopt for any other unknown terminal.
std::optional<std::string> TerminfoNameFor(std::string_view term,
                                           const std::function<bool(const std::string&)>& known);

// `term` as it may be shown in a message: a control character (C1 too), a byte that is
// not UTF-8 and the backslash itself are written out as \xNN (\u0080 to \u009F for C1),
// so that a value from the environment never reaches a terminal as control bytes.
std::string PrintableTerm(std::string_view term);

enum class TitleStyle {
  kNone,    // the terminal takes no title: send none
  kXterm,   // OSC 2, with xterm's title stack to give the previous one back
  kScreen,  // GNU screen's own "ESC k title ESC \", which it keeps as the window's name
};
// `term` is TERM; `in_tmux` and `in_screen` whether TMUX and STY are set. Inside GNU
// screen an OSC 2 title shows as text, so screen gets its own sequence, which tmux
// takes harmlessly too.
TitleStyle TitleStyleFor(std::string_view term, bool in_tmux, bool in_screen);

}  // namespace kvarbunya
