# The steps both Wine tests in tmux wait on, sourced by error_box_test.sh and wine_tmux.sh.
# The caller defines tm (tmux on its own socket), WORK (where each game's exit status is
# written, as NAME.status) and DEADLINE (seconds to wait for a state).

# Runs the command until it succeeds, for DEADLINE seconds at most.
eventually() {
  local i
  for ((i = 0; i < DEADLINE * 10; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
screen_has() { tm capture-pane -p -t "$1" | grep -qF -- "$2"; }
# The screen's text as one line, its rows joined by spaces and runs of blanks made one:
# a sentence is found in it wherever a narrow view broke it between words.
screen_text() { tm capture-pane -p -t "$1" | tr '\n' ' ' | tr -s ' '; }
text_has() { screen_text "$1" | grep -qF -- "$(printf '%s' "$2" | tr -s ' ')"; }
exited() { [ -s "$WORK/$1.status" ]; }
