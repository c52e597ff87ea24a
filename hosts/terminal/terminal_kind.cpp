#include "hosts/terminal/terminal_kind.h"

#include <cstdio>
#include <span>

#include "console/cp1251.h"

namespace kvarbunya {

namespace {

// The terminals that follow xterm: its keys, its screen and its title sequence, each
// with its variants ("st-256color", "xterm-kitty"). rxvt's Home and End keys are its own,
// but the rest is xterm's.
constexpr std::string_view kFollowXterm[] = {
    "xterm", "alacritty", "foot", "kitty",   "wezterm", "ghostty", "vte",
    "gnome", "konsole",   "st",   "contour", "mintty",  "rxvt",
};

// `name` is `family`, or `family` with a variant after a dash or a dot ("xterm-256color").
bool OfFamily(std::string_view name, std::span<const std::string_view> families) {
  for (const std::string_view family : families) {
    if (name.substr(0, family.size()) != family) continue;
    if (name.size() == family.size() || name[family.size()] == '-' || name[family.size()] == '.') return true;
  }
  return false;
}

void AppendEscaped(std::string& out, const char* format, unsigned value) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, format, value);
  out += escaped;
}

void AppendEscapedBytes(std::string& out, std::string_view bytes) {
  for (const char byte : bytes) AppendEscaped(out, "\\x%02X", static_cast<unsigned char>(byte));
}

}  // namespace

std::string PrintableTerm(std::string_view term) {
  std::string out;
  std::string held;  // the bytes of the character being decoded
  Utf8Decoder decoder;
  for (const char c : term) {
    const auto byte = static_cast<unsigned char>(c);
    if (!decoder.Idle() && (byte & 0xC0) != 0x80) {  // a character cut short
      AppendEscapedBytes(out, held);
      held.clear();
    }
    held += c;
    char32_t cp = 0;
    switch (decoder.Feed(byte, cp)) {
      case Utf8Decoder::Status::kNeedMore: continue;
      case Utf8Decoder::Status::kInvalid: AppendEscapedBytes(out, held); break;
      case Utf8Decoder::Status::kChar:
        if (cp < 0x20 || cp == 0x7F || cp == '\\') {
          AppendEscapedBytes(out, held);
        } else if (cp >= 0x80 && cp <= 0x9F) {
          AppendEscaped(out, "\\u%04X", static_cast<unsigned>(cp));
        } else {
          out += held;
        }
        break;
    }
    held.clear();
  }
  AppendEscapedBytes(out, held);  // the end cut a character short
  return out;
}

bool FollowsXterm(std::string_view term) { return OfFamily(term, kFollowXterm); }

std::optional<std::string> TerminfoNameFor(std::string_view term,
                                           const std::function<bool(const std::string&)>& known) {
  const std::string name(term);
  if (!name.empty() && known(name)) return name;
  if (!FollowsXterm(name)) return std::nullopt;
  for (const char* fallback : {"xterm-256color", "xterm"}) {
    if (known(fallback)) return std::string(fallback);
  }
  return std::nullopt;
}

TitleStyle TitleStyleFor(std::string_view term, bool in_tmux, bool in_screen) {
  constexpr std::string_view kScreen[] = {"screen"};
  constexpr std::string_view kTmux[] = {"tmux"};
  if (OfFamily(term, kScreen)) {
    // tmux's own TERM may be screen too; without STY nothing says GNU screen is there.
    return in_tmux && !in_screen ? TitleStyle::kXterm : TitleStyle::kScreen;
  }
  // tmux takes xterm's title sequence, and its own description is always there.
  if (FollowsXterm(term) || OfFamily(term, kTmux)) return TitleStyle::kXterm;
  return TitleStyle::kNone;
}

}  // namespace kvarbunya
