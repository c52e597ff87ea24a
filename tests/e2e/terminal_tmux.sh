#!/usr/bin/env bash
# The game in a real terminal. A private tmux server runs it in a pane, sends it keys,
# mouse reports and signals, and reads back the screen, the pane's title, the cursor
# and the exit status.
#
# Usage: terminal_tmux.sh PATH_TO_KVARBUNYA PATH_TO_ERROR_PROBE [TEST_NAME...]
# The error probe is the program with a scene that fails, for the error box; the game
# itself has no failure a player can cause. Exits 77, which CTest takes as skipped, when
# tmux is not installed.
set -u
export LC_ALL=C.UTF-8  # character counts on the screen are in characters, not bytes
# Under LeakSanitizer: ncurses loses a block of its own when the terminal type is unknown,
# and libgpm one of its own under TERM=linux.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(dirname "$(realpath "$0")")/lsan_suppressions.txt}

if [ $# -lt 2 ]; then
  echo "usage: $0 PATH_TO_KVARBUNYA PATH_TO_ERROR_PROBE [TEST_NAME...]" >&2
  exit 2
fi
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed: skipped"
  exit 77
fi
ulimit -c 0  # the signals that dump a core are sent on purpose here
GAME=$(realpath "$1")
PROBE=$(realpath "$2")
shift 2

DEADLINE=10  # seconds to wait for a screen state; only a hang takes this long
WORK=$(mktemp -d)
SOCKET=kv-test-$$
SERVERS=0
GAME_NAME=""  # the session of the game last started
trap 'stop_game; tmux -L "$SOCKET" kill-server >/dev/null 2>&1; rm -rf "$WORK"' EXIT
cat >"$WORK/tmux.conf" <<'EOF'
set -g remain-on-exit on
set -g default-terminal tmux-256color
set -g history-limit 0
EOF
if ! infocmp tmux-256color >/dev/null 2>&1; then
  sed -i 's/tmux-256color/screen/' "$WORK/tmux.conf"
fi

tm() { tmux -L "$SOCKET" -f "$WORK/tmux.conf" "$@"; }
# A game still running is closed as a window is, and waited for, before its server goes:
# the server's hangup would reach it while it is exiting (and, under the sanitizers,
# checking for leaks).
stop_game() {
  [ -n "$GAME_NAME" ] || return 0
  if ! exited "$GAME_NAME"; then
    kill -TERM "$(game_pid "$GAME_NAME")" 2>/dev/null && eventually exited "$GAME_NAME"
  fi
  GAME_NAME=""
}
# Each game gets a server of its own, on a socket of its own: a server that is still
# going away never answers for the next one.
new_server() {
  stop_game
  tm kill-server >/dev/null 2>&1
  SERVERS=$((SERVERS + 1))
  SOCKET=kv-test-$$-$SERVERS
}

TITLE="Кварбуня. Версия 1.5"
OVER="Игра окончена"
BEFORE="kv-before"  # the pane's title before the game starts, to be given back
RESTART="Хотите снова пройти игру с первого уровня? Escape - выйти из игры, любая другая кнопка - рестарт."

# start NAME WIDTH HEIGHT [ENVIRONMENT [PROGRAM]]: the game in a new session of its own,
# with variables set as in "TERM=screen LC_ALL=C". The
# pane gets a title of its own first, so that the game has one to give back. A shell
# around the game keeps its exit status and standard error in files (tmux itself now
# and then loses a status, and the output of a process that has just ended), and then
# keeps the pane open, to show the terminal as the game left it.
start() {
  local name=$1 width=$2 height=$3 environment=${4:-} program=${5:-$GAME}
  new_server
  GAME_NAME=$name
  local files
  files=$(game_files "$name")
  tm new-session -d -s "$name" -x "$width" -y "$height" \
    "printf '\\033]2;$BEFORE\\007'; stty -g >'$files.modes-before'; $environment '$program' 2>'$files.stderr'; echo \$? >'$files.part'; stty -g >'$files.modes-after'; mv '$files.part' '$files.status'; exec sleep 600"
}
# Where the game of session NAME on this server keeps its exit status, its standard
# error, and the terminal's modes before and after it.
game_files() { echo "$WORK/$SERVERS-$1"; }
# The game's process: the shell's child.
game_pid() { pgrep -n -P "$(format "$1" '#{pane_pid}')"; }

screen() { tm capture-pane -p -t "$1"; }
format() { tm display -p -t "$1" "$2"; }
keys() {
  local name=$1
  shift
  tm send-keys -t "$name" "$@"
}
screen_has() { screen "$1" | grep -qF -- "$2"; }
format_is() { [ "$(format "$1" "$2")" = "$3" ]; }
exited() { [ -s "$(game_files "$1").status" ]; }
status_is() { [ "$(cat "$(game_files "$1").status")" = "$2" ]; }
stderr_is() { [ "$(cat "$(game_files "$1").stderr")" = "$2" ]; }
modes_back() { cmp -s "$(game_files "$1").modes-before" "$(game_files "$1").modes-after"; }
# The count of screen lines that hold TEXT.
count() { screen "$1" | grep -cF -- "$2"; }

# eventually COMMAND...: polls until it succeeds or the deadline passes.
eventually() {
  local i
  for ((i = 0; i < DEADLINE * 20; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# check NAME WHAT COMMAND...: runs the check; on failure says what and shows the screen.
check() {
  local name=$1 what=$2
  shift 2
  "$@" && return 0
  echo "  failed: $what"
  echo "  title: $(format "$name" '#{pane_title}'); cursor: $(format "$name" '#{cursor_flag} #{cursor_x},#{cursor_y}');" \
    "exit status: $(cat "$(game_files "$name").status" 2>/dev/null)"
  screen "$name" | sed 's/^/  | /'
  sed 's/^/  stderr: /' "$(game_files "$name").stderr" 2>/dev/null
  return 1
}

# From the title screen to the quiz: the title key.
to_quiz() {
  local name=$1
  check "$name" "the title screen" eventually screen_has "$name" "│        КВАРБУНЯ" || return 1
  keys "$name" x
  check "$name" "the quiz" eventually screen_has "$name" "4. 1961 год н.э."
}

# Plays to the stranger's main menu: the title key, the right year, and the two pauses.
to_stranger_menu() {
  local name=$1
  check "$name" "the quiz" eventually screen_has "$name" "4. 1961 год н.э." || return 1
  keys "$name" 4
  check "$name" "the dream after the right year" eventually screen_has "$name" "Наш герой заорал и проснулся." || return 1
  keys "$name" x
  keys "$name" x
  check "$name" "the stranger's menu" eventually screen_has "$name" "5. Поиграть с ним в гляделки"
}

# ends NAME CODE: the game has ended with CODE and left the terminal as it found it.
ends() {
  local name=$1 code=$2
  check "$name" "the game ends" eventually exited "$name" || return 1
  check "$name" "exit code $code" status_is "$name" "$code" || return 1
  check "$name" "nothing on standard error" stderr_is "$name" "" || return 1
  check "$name" "the terminal's modes are back" modes_back "$name" || return 1
  check "$name" "the normal screen is back" eventually format_is "$name" '#{alternate_on}' 0 || return 1
  check "$name" "the game's text went with the alternate screen" eval "! screen_has '$name' КВАРБУНЯ" || return 1
  check "$name" "the cursor shows again" format_is "$name" '#{cursor_flag}' 1 || return 1
  check "$name" "the terminal's title is given back" eventually format_is "$name" '#{pane_title}' "$BEFORE"
}

test_title_quiz_caret_and_normal_end() {
  start t 80 24
  check t "the running title" eventually format_is t '#{pane_title}' "$TITLE" || return 1
  check t "the title screen" eventually screen_has t "│        КВАРБУНЯ" || return 1
  # The caret waits under the two title lines: column 0, row 2 of the text, in the frame.
  check t "the caret under the title screen" eventually format_is t '#{cursor_flag} #{cursor_x},#{cursor_y}' "1 1,3" || return 1
  check t "the close box and how to close" screen_has t "[×]┐" || return 1
  check t "how to close the window" screen_has t "└─ F10 — закрыть" || return 1
  check t "a terminal narrower than the text says so" screen_has t "Окно уже текста" || return 1
  keys t x
  to_stranger_menu t || return 1
  keys t 1
  check t "the restart prompt after the flight" eventually screen_has t "${RESTART:0:60}" || return 1
  keys t Escape
  check t "the finished state's title" eventually format_is t '#{pane_title}' "$OVER" || return 1
  check t "no caret in the finished state" format_is t '#{cursor_flag}' 0 || return 1
  keys t F10
  ends t 0
}

# break_then_close HOW: the break key at the quiz gives the finished state; closing the
# window then ends the game with 255.
break_then_close() {
  local how=$1
  start t 80 24
  to_quiz t || return 1
  case $how in
    Ctrl+C) keys t C-c ;;
    SIGINT) kill -INT "$(game_pid t)" ;;
  esac
  check t "the finished state" eventually format_is t '#{pane_title}' "$OVER" || return 1
  check t "the window stays open" eval "! exited t" || return 1
  check t "the text stays" screen_has t "4. 1961 год н.э." || return 1
  keys t F10
  ends t 255
}

test_break_key_then_close() {
  local how
  for how in Ctrl+C SIGINT; do
    break_then_close "$how" || { echo "  (breaking with $how)"; return 1; }
  done
}

# close_during_play HOW: each way of closing the window ends the game at once, with 255.
close_during_play() {
  local how=$1
  start t 80 24
  to_quiz t || return 1
  case $how in
    F10) keys t F10 ;;
    Alt+F4) keys t M-F4 ;;
    close-box)
      # A press of the first button on the close box, as an X10 mouse report.
      local top prefix column
      top=$(screen t | head -n 1)
      prefix=${top%%"[×]"*}
      column=$((${#prefix} + 1))
      keys t -H 1b 5b 4d 20 "$(printf %02x $((32 + column)))" 21
      ;;
    SIGTERM) kill -TERM "$(game_pid t)" ;;
    SIGHUP) kill -HUP "$(game_pid t)" ;;
  esac
  ends t 255
}

test_closing_during_play() {
  local how
  for how in F10 Alt+F4 close-box SIGTERM SIGHUP; do
    close_during_play "$how" || { echo "  (closing with $how)"; return 1; }
  done
}

gone() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
  [ -z "$state" ] || [ "$state" = Z ]
}

# The terminal goes away with SIGHUP held off: the game sees its input end, and ends
# rather than reading it again and again.
test_terminal_going_away() {
  new_server
  tm new-session -d -s t -x 80 -y 24 \
    "exec python3 -c 'import os, signal, sys; signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGHUP]); os.execv(sys.argv[1], sys.argv[1:])' '$GAME'"
  check t "the title screen" eventually screen_has t "│        КВАРБУНЯ" || return 1
  local pid
  pid=$(format t '#{pane_pid}')  # the shell hands itself over to python, and python to the game
  tm kill-pane -t t
  if ! eventually gone "$pid"; then
    echo "  failed: the game is still running after its terminal went away"
    kill -KILL "$pid" 2>/dev/null
    return 1
  fi
}

# The cursor row in the pane and the line above it.
line_above_cursor() {
  local y
  y=$(format "$1" '#{cursor_y}')
  [ "$y" -gt 0 ] && screen "$1" | sed -n "${y}p" | grep -qF -- "$2"
}

test_resizing_keeps_the_cursor_in_view() {
  start t 80 24
  keys t x
  to_stranger_menu t || return 1
  tm resize-window -t t -x 80 -y 10
  check t "the caret in view on ten rows" eventually format_is t '#{cursor_flag}' 1 || return 1
  check t "the menu's last line above the caret" eventually line_above_cursor t "5. Поиграть с ним в гляделки" || return 1
  tm resize-window -t t -x 60 -y 30
  check t "the caret in view on sixty columns" eventually line_above_cursor t "5. Поиграть с ним в гляделки" || return 1
  tm resize-window -t t -x 125 -y 45
  check t "the whole text on a large terminal" eventually screen_has t "│        КВАРБУНЯ" || return 1
  check t "no notice when the text fits" eval "! screen_has t 'Окно уже текста'" || return 1
  check t "the caret in view on a large terminal" line_above_cursor t "5. Поиграть с ним в гляделки" || return 1
  keys t 1
  check t "the whole restart prompt" eventually screen_has t "$RESTART" || return 1
  keys t Escape
  check t "the finished state" eventually format_is t '#{pane_title}' "$OVER" || return 1
  keys t F10
  ends t 0
}

# top_line NAME TEXT: the first line of the view starts with TEXT.
top_line() { screen "$1" | sed -n 2p | grep -qF -- "│$2"; }

# Scrolling moves the view and ends no wait. Under TERM=screen, whose description lacks
# the keys with Ctrl, the game reads their sequences itself.
scrolling_under() {
  local term=$1
  start t 80 24 "${term:+TERM=$term}"
  keys t x
  to_stranger_menu t || return 1
  # 24 lines of text on 21 rows: the view shows rows 3 to 23.
  keys t Home
  check t "Home shows the top" eventually top_line t "        КВАРБУНЯ" || return 1
  check t "no caret while the cursor is out of view" format_is t '#{cursor_flag}' 0 || return 1
  keys t End
  check t "End shows the bottom of the screen buffer" eventually top_line t "0,8 кг булка" || return 1
  keys t Up
  check t "Up moves a line" eventually top_line t "2. Яростно защищаться" || return 1
  keys t C-Home
  check t "Ctrl+Home shows the top" eventually top_line t "        КВАРБУНЯ" || return 1
  keys t C-End
  check t "Ctrl+End shows the bottom" eventually top_line t "0,8 кг булка" || return 1
  keys t PageUp
  check t "Page Up moves a page" eventually top_line t "        КВАРБУНЯ" || return 1
  keys t PageDown
  check t "Page Down moves a page" eventually top_line t "0,8 кг булка" || return 1
  keys t Right Right Right Right
  check t "Right moves a column" eventually top_line t "кг булка" || return 1
  keys t Left Left Left Left
  # A wheel notch up, as an X10 mouse report: three lines.
  keys t -H 1b 5b 4d 60 28 28
  check t "the wheel moves three lines" eventually top_line t "Что же делать Васе?" || return 1
  keys t 1
  check t "the menu still waited: the flight, and the view back at the cursor" \
    eventually screen_has t "${RESTART:0:60}" || return 1
  check t "the caret at the cursor again" format_is t '#{cursor_flag}' 1
}

test_scrolling() {
  local term
  for term in "" screen; do
    scrolling_under "$term" || { echo "  (TERM=${term:-the default})"; return 1; }
  done
}

# Sequences that start with Escape and are no key of ours are swallowed whole: none of
# them answers the quiz. Ctrl+S does, being a key: the quiz consoles once and asks again.
test_sequences_are_swallowed_and_control_keys_arrive() {
  start t 80 24
  keys t x
  check t "the quiz" eventually screen_has t "4. 1961 год н.э." || return 1
  keys t M-x
  keys t M-F5
  keys t M-Up
  keys t M-Escape
  keys t M-я
  keys t F5
  keys t C-s
  check t "Ctrl+S is a wrong answer" eventually screen_has t "Попробуйте еще разок." || return 1
  # The consolation's pause; had anything above been a key, it would have answered the
  # quiz, and Ctrl+S this pause.
  keys t x
  check t "the quiz asked again" eventually eval '[ "$(count t "4. 1961 год н.э.")" = 2 ]' || return 1
  check t "one consolation, for Ctrl+S alone" eval '[ "$(count t "Попробуйте еще разок.")" = 1 ]' || return 1
  check t "nothing else was printed" top_line t "        КВАРБУНЯ"
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

test_no_processor_used_while_waiting() {
  start t 80 24
  check t "the caret under the title screen" eventually format_is t '#{cursor_flag} #{cursor_x},#{cursor_y}' "1 1,3" || return 1
  local pid before after hertz used
  pid=$(game_pid t)
  hertz=$(getconf CLK_TCK)
  before=$(cpu_ticks "$pid")
  sleep 3  # the measurement itself
  after=$(cpu_ticks "$pid")
  used=$(((after - before) * 1000 / hertz))
  echo "  processor time while waiting for a key: ${used} ms in 3 s"
  # A loose bound: a busy wait would use most of the three seconds.
  [ "$used" -le 100 ] || { echo "  failed: more than 100 ms"; return 1; }
}

test_unknown_terminal_falls_back_to_the_stream() {
  start t 80 24 TERM=kv-no-such-terminal
  check t "the title screen as plain lines" eventually eval '[ "$(screen t | head -n 1)" = "        КВАРБУНЯ" ]' || return 1
  check t "no frame" eval "! screen_has t '┌'" || return 1
  check t "no alternate screen" format_is t '#{alternate_on}' 0 || return 1
  keys t C-c
  keys t C-d
  check t "the game ends" eventually exited t || return 1
  check t "exit code 255" status_is t 255
}

test_error_report() {
  start t 90 30 "" "$PROBE"
  check t "the title screen" eventually screen_has t "│        КВАРБУНЯ" || return 1
  keys t x
  check t "the probe's line" eventually screen_has t "│Сейчас будет ошибка." || return 1
  keys t x
  check t "the error box" eventually screen_has t "Runtime error 106 at 0002:0001." || return 1
  check t "its OK button" screen_has t "[ OK ]" || return 1
  check t "the window under the box" screen_has t "│Сейчас будет ошибка." || return 1
  check t "no caret under the box" format_is t '#{cursor_flag}' 0 || return 1
  keys t Enter
  check t "the program ends" eventually exited t || return 1
  check t "exit code 106" status_is t 106 || return 1
  check t "the message on standard error" stderr_is t "Runtime error 106 at 0002:0001." || return 1
  check t "the terminal's modes are back" modes_back t || return 1
  check t "the normal screen is back" eventually format_is t '#{alternate_on}' 0 || return 1
  check t "the terminal's title is given back" eventually format_is t '#{pane_title}' "$BEFORE"
}

# Keys typed before the game is ready, or while it prints, wait their turn.
test_keys_typed_ahead() {
  start t 80 24
  keys t -l x4xx1
  check t "the restart prompt" eventually screen_has t "${RESTART:0:60}" || return 1
  keys t Escape
  check t "the finished state" eventually format_is t '#{pane_title}' "$OVER" || return 1
  keys t F10
  ends t 0
}

# killed_by NAME SIGNAL: the game has ended by SIGNAL and left the terminal as it found
# it: its modes; and, for the terminal console, the normal screen, the cursor, no mouse
# reports and the title.
killed_by() {
  local name=$1 signal=$2
  check "$name" "the game ends" eventually exited "$name" || return 1
  check "$name" "killed by SIG$signal" status_is "$name" $((128 + $(kill -l "$signal"))) || return 1
  check "$name" "the terminal's modes are back" modes_back "$name" || return 1
  check "$name" "the normal screen is back" eventually format_is "$name" '#{alternate_on}' 0 || return 1
  check "$name" "the cursor shows again" format_is "$name" '#{cursor_flag}' 1 || return 1
  check "$name" "no mouse reports" format_is "$name" '#{mouse_any_flag}' 0 || return 1
  check "$name" "the terminal's title is given back" eventually format_is "$name" '#{pane_title}' "$BEFORE"
}

# A crash, and every other signal whose default ends the process: the last-resort
# handler puts the terminal back and lets the signal end the game as it would have.
FATAL_SIGNALS=(ABRT SEGV QUIT TRAP USR1 USR2 ALRM XCPU VTALRM PROF SYS PWR STKFLT IO RTMIN RTMAX)
test_fatal_signals_put_the_terminal_back() {
  local signal
  for signal in "${FATAL_SIGNALS[@]}"; do
    start t 80 24
    check t "the title screen" eventually screen_has t "│        КВАРБУНЯ" || return 1
    kill "-$signal" "$(game_pid t)"
    killed_by t "$signal" || { echo "  (the terminal console, SIG$signal)"; return 1; }
  done
  # The stream console at a terminal: raw keys until the signal, the shell's modes after.
  for signal in ABRT QUIT USR1 ALRM RTMIN; do
    start t 80 24 TERM=kv-no-such-terminal
    check t "the title screen as plain lines" eventually screen_has t "        КВАРБУНЯ" || return 1
    kill "-$signal" "$(game_pid t)"
    killed_by t "$signal" || { echo "  (the stream console, SIG$signal)"; return 1; }
  done
}

# start_in_shell NAME WIDTH HEIGHT [ENVIRONMENT]: the game started from an interactive
# shell, which has job control: it can be stopped and brought back with fg.
start_in_shell() {
  local name=$1 width=$2 height=$3 environment=${4:-}
  new_server
  GAME_NAME=$name
  local files
  files=$(game_files "$name")
  tm new-session -d -s "$name" -x "$width" -y "$height" "env PS1='kv\$ ' bash --norc --noprofile -i"
  check "$name" "the shell's prompt" eventually screen_has "$name" 'kv$' || return 1
  keys "$name" -l "printf '\033]2;$BEFORE\007'; stty -g >'$files.modes-before'"
  keys "$name" Enter
  # The game alone on its line: a shell goes on with the rest of a line once a job stops.
  keys "$name" -l "$environment '$GAME' 2>'$files.stderr'"
  keys "$name" Enter
}

# After the game started from the shell has ended: its status and the modes it left.
ended_in_shell() {
  local name=$1 files
  files=$(game_files "$name")
  keys "$name" -l "echo \$? >'$files.part'; stty -g >'$files.modes-after'; mv '$files.part' '$files.status'"
  keys "$name" Enter
}

# The shell has the terminal, with its own modes, while the game is stopped.
stopped() {
  local name=$1 files
  files=$(game_files "$name")
  check "$name" "the shell says the game stopped" eventually screen_has "$name" "Stopped" || return 1
  keys "$name" -l "stty -g >'$files.modes-stopped'"
  keys "$name" Enter
  check "$name" "the shell's modes while stopped" eventually cmp -s "$files.modes-before" "$files.modes-stopped" || return 1
  keys "$name" -l fg
  keys "$name" Enter
}

# suspend_and_resume CONSOLE HOW: stopped by SIGTSTP or SIGSTOP and brought back with fg,
# the game has its modes again: a key acts without Enter and is not echoed.
suspend_and_resume() {
  local console=$1 how=$2 environment="" title="│        КВАРБУНЯ"
  if [ "$console" = stream ]; then
    environment=TERM=kv-no-such-terminal
    title="        КВАРБУНЯ"
  fi
  start_in_shell t 80 24 "$environment" || return 1
  check t "the title screen" eventually screen_has t "$title" || return 1
  kill "-$how" "$(game_pid t)"
  stopped t || return 1
  if [ "$console" = terminal ]; then
    check t "the game's screen again" eventually format_is t '#{alternate_on}' 1 || return 1
    check t "drawn afresh: the title screen" eventually screen_has t "$title" || return 1
    check t "drawn afresh: nothing of the shell's" eventually eval "! screen_has t Stopped" || return 1
  else
    sleep 0.3  # fg has given the terminal back to the game
  fi
  keys t x
  check t "a key acts at once: the quiz" eventually screen_has t "4. 1961 год н.э." || return 1
  check t "the key was not echoed" eval "! screen_has t '^x\$'" || return 1
  keys t C-c
  if [ "$console" = terminal ]; then
    check t "the finished state" eventually format_is t '#{pane_title}' "$OVER" || return 1
    keys t F10
  else
    keys t C-d
  fi
  ended_in_shell t
  check t "the game ends" eventually exited t || return 1
  check t "exit code 255" status_is t 255 || return 1
  check t "the terminal's modes are back" modes_back t
}

test_suspend_and_resume() {
  local console how
  for console in terminal stream; do
    for how in TSTP STOP; do
      suspend_and_resume "$console" "$how" || { echo "  (the $console console, SIG$how)"; return 1; }
    done
  done
}

# LINES and COLUMNS left in the environment are not the terminal's size: the frame fits
# the real one, drawn at once.
test_the_size_is_the_terminals_own() {
  start t 100 30 "LINES=5000 COLUMNS=5000"
  check t "the title screen, without a key" eventually screen_has t "│        КВАРБУНЯ" || return 1
  check t "the frame's right edge in view" eval 'screen t | head -n 1 | grep -q "\[×\]┐$"' || return 1
  check t "the frame's bottom in view" screen_has t "└─ F10 — закрыть" || return 1
  keys t F10
  ends t 255
}

# The Linux console's description: the game plays and ends as anywhere else (and under
# the sanitizers, reports no leak of libgpm's). libgpm is built without frame pointers:
# only the slow unwinder follows its allocations back to where ncurses called it.
test_the_linux_console() {
  start t 80 24 "LSAN_OPTIONS=$LSAN_OPTIONS:fast_unwind_on_malloc=0:print_suppressions=0 TERM=linux"
  to_quiz t || return 1
  keys t F10
  check t "the game ends" eventually exited t || return 1
  check t "exit code 255" status_is t 255 || return 1
  check t "nothing on standard error" stderr_is t "" || return 1
  check t "the terminal's modes are back" modes_back t || return 1
  check t "the cursor shows again" format_is t '#{cursor_flag}' 1
}

# Under the plain C locale the game switches to UTF-8 so that its Russian shows.
test_russian_under_the_c_locale() {
  start t 80 24 "LANG= LC_ALL=C"
  check t "the title screen in Russian" eventually screen_has t "│        КВАРБУНЯ" || return 1
  check t "the running title in Russian" eventually format_is t '#{pane_title}' "$TITLE" || return 1
  keys t x
  check t "the quiz" eventually screen_has t "4. 1961 год н.э."
}

TESTS=(
  test_title_quiz_caret_and_normal_end
  test_break_key_then_close
  test_closing_during_play
  test_terminal_going_away
  test_resizing_keeps_the_cursor_in_view
  test_scrolling
  test_sequences_are_swallowed_and_control_keys_arrive
  test_no_processor_used_while_waiting
  test_unknown_terminal_falls_back_to_the_stream
  test_error_report
  test_keys_typed_ahead
  test_fatal_signals_put_the_terminal_back
  test_suspend_and_resume
  test_the_size_is_the_terminals_own
  test_the_linux_console
  test_russian_under_the_c_locale
)
[ $# -gt 0 ] && TESTS=("$@")

passed=0
failed=0
for test in "${TESTS[@]}"; do
  if "$test"; then
    echo "ok - $test"
    passed=$((passed + 1))
  else
    echo "not ok - $test"
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
