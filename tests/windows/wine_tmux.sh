#!/usr/bin/env bash
# The Windows game under Wine in a real terminal. A private tmux server runs it in a
# pane (Wine's console then draws in the terminal and passes the title on), sends it
# keys and Ctrl+C, and reads back the screen, the pane's title, the caret and the exit
# status. The keys and the lines of the happy ending come from the pipes test's
# transcript, so no story text is written here.
#
# Usage: wine_tmux.sh KVARBUNYA.EXE CONSOLE_OWNER_PROBE.EXE PAINT_PROBE.EXE HAPPY_ENDING.TXT WINE...
# WINE is the command that runs a Windows program (the build's emulator). The owner
# probe stands in for a shell: it runs the game in a console it owns. The paint probe
# is the story in the Win32 console, counting the console calls of each wait. Exits 77,
# which CTest takes as skipped, when tmux is not installed.
set -u
export LC_ALL=C.UTF-8
if [ $# -lt 5 ]; then
  echo "usage: $0 KVARBUNYA.EXE CONSOLE_OWNER_PROBE.EXE PAINT_PROBE.EXE HAPPY_ENDING.TXT WINE..." >&2
  exit 2
fi
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed: skipped"
  exit 77
fi
GAME=$(realpath "$1")
PROBE=$(realpath "$2")
PAINT_PROBE=$(realpath "$3")
TRANSCRIPT=$4
shift 4
WINE=("$@")

DEADLINE=30  # seconds to wait for a screen state; only a hang takes this long
WORK=$(mktemp -d)
SOCKET=kv-win32-test-$$
trap 'tmux -L "$SOCKET" kill-server >/dev/null 2>&1; rm -rf "$WORK"' EXIT
cat >"$WORK/tmux.conf" <<'CONF'
set -g remain-on-exit on
set -g history-limit 0
CONF

TITLE="Кварбуня. Версия 1.5"
OVER="Игра окончена"
BEFORE="kv-before"  # the console owner probe gives the console this title too
RESTART=$(python3 "$(dirname "$0")/../story/golden.py" restart-prompt)

# The transcript as one step a line: the key (in tmux's words: -l TEXT, or Enter), a
# tab, and the last line the game prints after it.
python3 - "$TRANSCRIPT" >"$WORK/steps" <<'PY'
import ast, sys
steps, last = [], ""
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
keys, printed = [], []
for line in lines:
    if line.startswith("#"):
        continue
    if line.startswith(">>> "):
        keys.append(ast.literal_eval(line[4:]))
        printed.append([])
    elif keys:
        printed[-1].append(line)
for key, after in zip(keys, printed):
    text = key.rstrip("\n")
    shown = next((line for line in reversed(after) if line.strip()), "")
    if text:
        print("-l %s\t%s" % (text, shown if not key.endswith("\n") else ""))
    if key.endswith("\n"):
        print("Enter\t%s" % shown)
PY
# The first line printed after the title screen: the quiz, which a restart prints again.
QUIZ=$(awk 'f && !/^>>>/ {print; exit} /^>>> / {f = 1}' "$TRANSCRIPT")

tm() { tmux -L "$SOCKET" -f "$WORK/tmux.conf" "$@"; }
# start NAME WIDTH HEIGHT PROGRAM...: the program under Wine in a new session. The pane
# gets a title first, for the game to give back; the shell keeps the exit status.
start() {
  local name=$1 width=$2 height=$3
  shift 3
  local command
  command=$(printf '%q ' "${WINE[@]}" "$@")
  tm new-session -d -s "$name" -x "$width" -y "$height" \
    "printf '\\033]2;$BEFORE\\007'; $command 2>'$WORK/$name.stderr'; echo \$? >'$WORK/$name.part'; mv '$WORK/$name.part' '$WORK/$name.status'; exec sleep 600"
}
screen() { tm capture-pane -p -t "$1"; }
format() { tm display -p -t "$1" "$2"; }
count_is() { [ "$(screen "$1" | grep -cF -- "$2")" = "$3" ]; }
title_is() { [ "$(format "$1" '#{pane_title}')" = "$2" ]; }
caret_is() { [ "$(format "$1" '#{cursor_flag}')" = "$2" ]; }
status_is() { exited "$1" && [ "$(cat "$WORK/$1.status")" = "$2" ]; }
running() { ! exited "$1"; }
not() { ! "$@"; }
. "$(dirname "$0")/tmux_steps.sh"  # eventually, screen_has, text_has, exited

FAILED=0
check() {
  local name=$1 what=$2
  shift 2
  if eventually "$@"; then return 0; fi
  echo "FAIL [$name]: $what" >&2
  screen "$name" | sed 's/^/  | /' >&2
  echo "  title: $(format "$name" '#{pane_title}'), status: $(cat "$WORK/$name.status" 2>/dev/null)" >&2
  FAILED=1
  return 1
}
# play NAME FROM TO: the steps FROM to TO of the transcript (1 is the title screen's
# key), each key sent once the game has shown what the step before it printed. With
# SCREENS set, each screen shown then is kept in $WORK/NAME.screens, one after another,
# each followed by a line of its own: a form feed.
play() {
  local name=$1 from=$2 to=$3 keys shown
  while IFS=$'\t' read -r keys shown; do
    # shellcheck disable=SC2086
    if [ "${keys#-l }" != "$keys" ]; then tm send-keys -t "$name" -l "${keys#-l }"; else tm send-keys -t "$name" $keys; fi
    [ -z "$shown" ] || check "$name" "the game shows «$shown» after $keys" text_has "$name" "$shown" || return 1
    [ -z "${SCREENS:-}" ] || { screen "$name"; printf '\f\n'; } >>"$WORK/$name.screens"
  done < <(sed -n "${from},${to}p" "$WORK/steps")
}
# The step that reaches the menu of the stranger (the title key, the quiz's answer and
# two pauses), after which "1" is a death.
STEPS_TO_MENU=4
# A step after which the text is taller than a 24-row terminal, and not yet taller
# than the 40-row buffer.
STEPS_TO_SCROLL=8
LAST_STEP=$(wc -l <"$WORK/steps")

# 1. A console of its own, wide enough for the whole buffer: a death, a restart, the
#    happy ending, the finished state that a key of the game's leaves as it is and
#    Escape closes with the game's own code.
start own 120 44 "$GAME"
check own "the running title" title_is own "$TITLE"
check own "the title screen" screen_has own "КВАРБУНЯ"
play own 1 "$STEPS_TO_MENU"
tm send-keys -t own -l 1
check own "a death and the restart prompt" screen_has own "$RESTART"
check own "the caret while a key is awaited" caret_is own 1
tm send-keys -t own -l x
check own "a restart prints the quiz again" count_is own "$QUIZ" 2
play own 2 "$LAST_STEP"
check own "the game-over title after the happy ending" title_is own "$OVER"
check own "no caret once the game is over" caret_is own 0
sleep 1  # the finished state takes the keys typed before it as the game's
tm send-keys -t own -l x
sleep 1
check own "a key that is no close key leaves the finished game as it is" running own
check own "the text stays in the finished state" screen_has own "$(sed -n "${LAST_STEP}p" "$WORK/steps" | cut -f2 | cut -c1-60)"
tm send-keys -t own Escape
check own "Escape closes the finished game with 0 in a console of its own" status_is own 0

# 2. In a shell's console, smaller than the buffer: the view follows the cursor and
#    the scroll keys move it; Ctrl+C ends the game, Escape gives the console back with
#    255 and the old title.
start shell 90 24 "$PROBE" "$GAME"
check shell "the running title" title_is shell "$TITLE"
play shell 1 "$STEPS_TO_SCROLL"
check shell "the caret at a pause" caret_is shell 1
check shell "the title screen scrolled out of the view" not screen_has shell "КВАРБУНЯ"
# Wine's console reads Page Up and Page Down from the terminal (not Home and End).
tm send-keys -t shell PPage PPage
check shell "Page Up shows the top of the text" screen_has shell "КВАРБУНЯ"
tm send-keys -t shell NPage NPage
check shell "Page Down shows the bottom again" not screen_has shell "КВАРБУНЯ"
BOTTOM=$(sed -n "${STEPS_TO_SCROLL}p" "$WORK/steps" | cut -f2)
check shell "the last lines at the bottom" text_has shell "$BOTTOM"
tm send-keys -t shell C-c
check shell "the game-over title after Ctrl+C" title_is shell "$OVER"
check shell "the text stays after Ctrl+C" text_has shell "$BOTTOM"
tm send-keys -t shell Escape
check shell "Escape closes the finished game with 255" status_is shell 255
check shell "the shell's title is given back" title_is shell "$BEFORE"

# 3. In a shell's console, the happy ending; Q gives the console back with 0.
start happy 120 44 "$PROBE" "$GAME"
play happy 1 "$LAST_STEP"
check happy "the game-over title" title_is happy "$OVER"
tm send-keys -t happy -l q
check happy "Q closes the finished game with 0" status_is happy 0

# 4. Every close key closes the finished game in a console the game opened, as in a
#    shell's: Ctrl+C at a menu ends the game (255), then the key closes the console.
#    F10 and й as Wine's console reads them from the terminal.
CLOSE_KEYS=("Escape" "-l q" "-l Q" "-l й" "C-d" "C-c" "F10")
for i in "${!CLOSE_KEYS[@]}"; do
  start "close$i" 100 30 "$GAME"
done
for i in "${!CLOSE_KEYS[@]}"; do
  name=close$i key=${CLOSE_KEYS[$i]}
  play "$name" 1 "$STEPS_TO_MENU" || continue
  tm send-keys -t "$name" C-c
  check "$name" "the game-over title after Ctrl+C" title_is "$name" "$OVER" || continue
  sleep 1  # the keys typed before the finished state are the game's
  # shellcheck disable=SC2086
  if [ "${key#-l }" != "$key" ]; then tm send-keys -t "$name" -l "${key#-l }"; else tm send-keys -t "$name" $key; fi
  check "$name" "$key closes the finished game in its own console, with 255 from Ctrl+C" status_is "$name" 255
done

# 5. The command line in a console: --help writes the usage as the console's own text,
#    so that its Cyrillic shows, and ends with 0; an unknown argument is refused with 2.
start help 100 50 "$GAME" --help
check help "--help ends with 0" status_is help 0
check help "the usage in the console" screen_has help "Использование: kvarbunya [-h | --help | -V | --version]"
check help "the usage's Cyrillic shows" screen_has help "юмористический текстовый квест на русском языке"
check help "the usage names Windows' keys" screen_has help "Ctrl+C или Ctrl+Break"
check help "the usage names no manual page" not screen_has help "man 6"
start refused 100 10 "$GAME" --play
check refused "an unknown argument ends with 2" status_is refused 2
grep -qxF "kvarbunya: неизвестный параметр «--play»; справка: kvarbunya --help" "$WORK/refused.stderr" ||
  { echo "FAIL [refused]: the refusal on standard error: $(cat "$WORK/refused.stderr")" >&2; FAILED=1; }

# 6. Narrower than the text, its sentences flow: at 80 x 24 (the game) and at 60 x 20
#    (the paint probe, the story in the same console host) through the happy ending.
#    No row may end short where the next row goes on with a sentence the line above
#    began (the next row's first word would have fitted), and every such pair of lines
#    shows, joined in a row or broken at a full one. The probe's count: at most one
#    WriteConsoleOutputW a wait, and one GetConsoleScreenBufferInfo besides a resize's.
start narrow 80 24 "$GAME"
SCREENS=1 play narrow 1 "$LAST_STEP"
tm send-keys -t narrow Escape
check narrow "Escape closes the finished game with 0" status_is narrow 0
start counted 60 20 "$PAINT_PROBE"
SCREENS=1 play counted 1 "$LAST_STEP"
tm send-keys -t counted Escape
check counted "Escape closes the probe's finished game with 0" status_is counted 0
STORY_DIR="$(dirname "$0")/../story"
for name_width in narrow:80 counted:60; do
  name=${name_width%%:*} width=${name_width#*:}
  python3 - "$STORY_DIR" "$TRANSCRIPT" "$WORK/$name.screens" "$width" <<'PY' || FAILED=1
import sys
sys.path.insert(0, sys.argv[1])
import golden

transcript, screens, width = sys.argv[2], sys.argv[3], int(sys.argv[4])
# The pairs of lines printed one after the other, before the same wait, whose second
# opens in lower case: it goes on with the first one's sentence.
pairs = []
for chunk in golden.read(transcript)[0].chunks:
    lines = chunk.splitlines()
    pairs += [(a, b) for a, b in zip(lines, lines[1:]) if b[:1].islower()]
seen, faults = set(), []
for screen in open(screens, encoding="utf-8").read().split("\f\n"):
    rows = [row.rstrip() for row in screen.split("\n")]
    text = " ".join(" ".join(rows).split())
    for n, (a, b) in enumerate(pairs):
        tail, head = a[-15:], b[:15]
        if tail + " " + head in text:
            seen.add(n)
        for upper, lower in zip(rows, rows[1:]):
            if upper.endswith(tail) and lower.startswith(head):
                if len(upper) + 1 + len(lower.split(" ")[0]) <= width:
                    faults.append("«%s» / «%s»" % (upper, lower))
name = screens.rsplit("/", 1)[1]
for fault in sorted(set(faults)):
    print("FAIL [%s]: a row ends short of the sentence the next row goes on with: %s" % (name, fault),
          file=sys.stderr)
for n in sorted(set(range(len(pairs))) - seen):
    print("FAIL [%s]: never shown: «%s» / «%s»" % (name, pairs[n][0], pairs[n][1]), file=sys.stderr)
sys.exit(1 if faults or len(seen) < len(pairs) else 0)
PY
done
COUNTS=$(tr -d '\r' <"$WORK/counted.stderr")  # written as Windows text
read -r FRAMES INFO WRITES < <(sed -n 's/^frames \([0-9]*\), a wait at most: GetConsoleScreenBufferInfo \([0-9]*\), WriteConsoleOutputW \([0-9]*\)$/\1 \2 \3/p' <<<"$COUNTS")
if [ -z "${FRAMES:-}" ] || [ "$FRAMES" -le 50 ] || [ "$WRITES" != 1 ] || [ "$INFO" -gt 2 ]; then
  echo "FAIL [counted]: what a wait costs in console calls: $COUNTS" >&2
  FAILED=1
fi

[ "$FAILED" = 0 ] && echo "All Wine terminal checks passed ($COUNTS)."
exit "$FAILED"
