#!/usr/bin/env bash
# The Win32 console's run-time error report under Wine: a probe whose story fails runs
# in tmux, in a console a shell owns, on a virtual display (Xvfb); the report is a
# message box titled "Error" that holds the game until Enter dismisses it, then the
# message is left in the console (standard error) and the exit code is the error's.
# Without a display no box can be shown: the message goes to standard error at once.
# Wine keeps one desktop for a prefix, on the display its first window found: the test
# has a prefix of its own, so that no other test's Wine has started one without it.
#
# Usage: error_box_test.sh ERROR_PROBE.EXE CONSOLE_OWNER_PROBE.EXE WINE_LOADER
# Exits 77, which CTest takes as skipped, when tmux, Xvfb or xdotool is missing.
set -u
export LC_ALL=C.UTF-8
PROBE=$(realpath "$1")
OWNER=$(realpath "$2")
LOADER=$3
WINE=("$LOADER")
for tool in tmux Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed: skipped"
    exit 77
  fi
done
DEADLINE=60  # Wine's first window on a display takes a while
MESSAGE="Runtime error 106 at 0002:0001."
WORK=$(mktemp -d)
SOCKET=kv-win32-box-$$
XVFB=""
trap 'tmux -L "$SOCKET" kill-server >/dev/null 2>&1; "$(dirname "$LOADER")/wineserver" -k >/dev/null 2>&1; [ -z "$XVFB" ] || kill "$XVFB" 2>/dev/null; rm -rf "$WORK"' EXIT
export WINEPREFIX=$WORK/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$WORK/display")
timeout 300 "$LOADER" wineboot --init >/dev/null 2>&1

tm() { tmux -L "$SOCKET" "$@"; }
start() {
  local name=$1 display=$2 command
  command=$(printf '%q ' "${WINE[@]}" "$OWNER" "$PROBE")
  tm new-session -d -s "$name" -x 100 -y 30 \
    "DISPLAY=$display $command 2>'$WORK/$name.stderr'; echo \$? >'$WORK/$name.part'; mv '$WORK/$name.part' '$WORK/$name.status'; exec sleep 600"
}
. "$(dirname "$0")/tmux_steps.sh"  # eventually, screen_has, exited
box() { xdotool search --name '^Error$' 2>/dev/null | head -1; }
box_shown() { [ -n "$(box)" ]; }
fail() {
  echo "FAIL: $*" >&2
  tm capture-pane -p -t "$NAME" 2>/dev/null | sed 's/^/  | /' >&2
  echo "  status: $(cat "$WORK/$NAME.status" 2>/dev/null), stderr: $(cat "$WORK/$NAME.stderr" 2>/dev/null)" >&2
  exit 1
}

# On the display: the box, which holds the game until Enter.
NAME=box
start box "$DISPLAY"
eventually screen_has box "КВАРБУНЯ" || fail "the title screen"
tm send-keys -t box -l x
eventually screen_has box "Сейчас будет ошибка." || fail "the failing scene"
tm send-keys -t box -l x
eventually box_shown || fail "no window titled Error"
sleep 1
exited box && fail "the game ended while its error box was up"
id=$(box)
xdotool windowfocus --sync "$id" >/dev/null 2>&1 || true
xdotool key --window "$id" Return
eventually exited box || fail "Enter did not dismiss the box"
[ "$(cat "$WORK/box.status")" = 106 ] || fail "exit code $(cat "$WORK/box.status"), not 106"
grep -qF "$MESSAGE" "$WORK/box.stderr" || fail "the message is not left in the console"

# With no display: the message at once, the same code.
NAME=plain
start plain ""
eventually screen_has plain "КВАРБУНЯ" || fail "the title screen"
tm send-keys -t plain -l x
eventually screen_has plain "Сейчас будет ошибка." || fail "the failing scene"
tm send-keys -t plain -l x
eventually exited plain || fail "the game did not end without a display"
[ "$(cat "$WORK/plain.status")" = 106 ] || fail "exit code $(cat "$WORK/plain.status"), not 106"
grep -qF "$MESSAGE" "$WORK/plain.stderr" || fail "no message on standard error"
echo "The error box under Wine: shown, held the game, dismissed with Enter; 106 both ways."
