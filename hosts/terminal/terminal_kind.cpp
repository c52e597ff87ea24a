#include "hosts/terminal/terminal_kind.h"

#include <initializer_list>

namespace kvarbunya {

namespace {

// `name` is `family`, or `family` with a variant after a dash or a dot ("xterm-256color").
bool OfFamily(std::string_view name, std::initializer_list<std::string_view> families) {
  for (const std::string_view family : families) {
    if (name.substr(0, family.size()) != family) continue;
    if (name.size() == family.size() || name[family.size()] == '-' || name[family.size()] == '.') return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> TerminfoNameFor(std::string_view term,
                                           const std::function<bool(const std::string&)>& known) {
  const std::string name(term);
  if (!name.empty() && known(name)) return name;
  const bool follows_xterm = (name.size() > 6 && name.substr(0, 6) == "xterm-") ||
                             OfFamily(name, {"alacritty", "foot", "wezterm", "kitty", "ghostty"});
  if (!follows_xterm) return std::nullopt;
  for (const char* fallback : {"xterm-256color", "xterm"}) {
    if (known(fallback)) return std::string(fallback);
  }
  return std::nullopt;
}

TitleStyle TitleStyleFor(std::string_view term, bool in_tmux, bool in_screen) {
  if (OfFamily(term, {"screen"})) {
    // tmux's own TERM may be screen too; without STY nothing says GNU screen is there.
    return in_tmux && !in_screen ? TitleStyle::kXterm : TitleStyle::kScreen;
  }
  if (OfFamily(term, {"xterm", "rxvt", "tmux", "alacritty", "foot", "kitty", "wezterm", "vte", "gnome",
                      "konsole", "st", "contour", "mintty", "ghostty"})) {
    return TitleStyle::kXterm;
  }
  return TitleStyle::kNone;
}

}  // namespace kvarbunya
