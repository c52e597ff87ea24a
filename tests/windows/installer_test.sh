#!/usr/bin/env bash
# The Windows installer as a player runs it, under Wine: CPack makes it, it installs
# silently (/S) into a prefix of its own, the Start menu gets its folder «Кварбуня» and
# in it two shortcuts («Кварбуня» to the window, «Кварбуня (в консоли)» to the console
# program), the list of installed programs names it «Кварбуня», the installed game plays
# a death road through pipes and ends with 0 on Escape, the installed window opens on a
# virtual display (where Xvfb, openbox and xdotool are there) and closes with 255 during
# play, and the uninstaller (silent too) takes everything away again.
#
# Usage: installer_test.sh BUILD_DIR WINE_LOADER
# Exits 77, which CTest takes as skipped, when makensis (Debian: nsis) is missing.
set -euo pipefail
BUILD=$(realpath "$1")
LOADER=$2
if ! command -v makensis >/dev/null 2>&1; then
  echo "makensis is not installed (Debian: nsis): skipped"
  exit 77
fi
WORK=$(mktemp -d)
XVFB=""
OPENBOX=""
trap 'WINEPREFIX="$WORK/prefix" "$(dirname "$LOADER")/wineserver" -k >/dev/null 2>&1 || true; [ -z "$OPENBOX" ] || kill "$OPENBOX" 2>/dev/null; [ -z "$XVFB" ] || kill "$XVFB" 2>/dev/null; rm -rf "$WORK"' EXIT
export WINEPREFIX=$WORK/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A display for the installed window, before Wine first starts: Wine keeps the desktop of
# a prefix on the display it first found.
unset DISPLAY
if command -v Xvfb >/dev/null && command -v openbox >/dev/null && command -v xdotool >/dev/null; then
  exec 3>"$WORK/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(head -1 "$WORK/display")
  HOME=$WORK openbox >/dev/null 2>&1 &
  OPENBOX=$!
fi
wine() { timeout 120 "$LOADER" "$@"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$BUILD" && cpack -G NSIS -B "$WORK/package" >/dev/null)
installer=$(ls "$WORK"/package/kvarbunya-*-win64.exe)
wine "$installer" /S || fail "the installer exited with $?"
# NSIS runs on after the process it started has ended: wait for its files.
drive=$WINEPREFIX/drive_c
game="$drive/Program Files/Kvarbunya/kvarbunya.exe"
for _ in $(seq 100); do [ -f "$drive/Program Files/Kvarbunya/Uninstall.exe" ] && break; sleep 0.2; done
[ -f "$game" ] || fail "no kvarbunya.exe in Program Files/Kvarbunya"
for file in readme.txt LICENSE.txt Uninstall.exe; do
  [ -f "$drive/Program Files/Kvarbunya/$file" ] || fail "no $file installed"
done
# The shortcuts, and the program each starts: the local path in its link information.
programs="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs"
target_of() {
  python3 - "$1" <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read()
path = re.search(rb"[A-Za-z]:\\[^\x00]*?\.exe(?=\x00)", data)
print(path.group().decode("cp1252") if path else "")
PY
}
shortcuts=()
for name in "Кварбуня" "Кварбуня (в консоли)"; do
  shortcut=$(find "$programs" -name "$name.lnk" | head -1)
  [ -n "$shortcut" ] || fail "no Start-menu shortcut «$name»: $(cd "$programs" && find . -name '*.lnk')"
  shortcuts+=("$shortcut")
done
window="$drive/Program Files/Kvarbunya/kvarbunya-window.exe"
[ -f "$window" ] || fail "no kvarbunya-window.exe in Program Files/Kvarbunya"
[ "$(target_of "${shortcuts[0]}")" = 'C:\Program Files\Kvarbunya\kvarbunya-window.exe' ] ||
  fail "the shortcut «Кварбуня» starts «$(target_of "${shortcuts[0]}")», not the installed window"
[ "$(target_of "${shortcuts[1]}")" = 'C:\Program Files\Kvarbunya\kvarbunya.exe' ] ||
  fail "the shortcut «Кварбуня (в консоли)» starts «$(target_of "${shortcuts[1]}")», not the installed game"
# The entry in the list of installed programs, read from the registry Wine saves when
# its server ends: its name, and the uninstaller it runs.
"$(dirname "$LOADER")/wineserver" -w
display_name=$(python3 - "$WINEPREFIX/system.reg" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8", errors="replace").read()
for section in text.split("\n\n"):
    if r"\\CurrentVersion\\Uninstall\\" in section and '"UninstallString"' in section:
        value = re.search(r'^"DisplayName"="(.*)"$', section, re.M)
        if value:
            print(re.sub(r"\\x([0-9a-fA-F]{1,4})", lambda m: chr(int(m.group(1), 16)), value.group(1)))
PY
)
[ "$display_name" = "Кварбуня" ] || fail "the installed programs' list names the game «$display_name», not «Кварбуня»"

# The installed game: the title key, the quiz's answer, two pauses, a death ("1" at the
# stranger's menu), and Escape at the restart prompt, which ends the game with 0.
status=0
output=$(printf ' 4xx1\033' | wine "$game") || status=$?
[ "$status" = 0 ] || fail "the installed game exited with $status, not 0"
grep -qF "Хотите снова пройти игру с первого уровня?" <<<"$output" || fail "no restart prompt from the installed game"

# The installed window, as its shortcut starts it: titled as the game is, and Alt+F4 during
# play ends it with 255.
if [ -n "$XVFB" ]; then
  (
    cd "$drive/Program Files/Kvarbunya"
    status=0
    timeout 120 "$LOADER" "$window" >/dev/null 2>&1 || status=$?
    echo "$status" >"$WORK/window.status"
  ) &
  id=""
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name '^Кварбуня\. Версия 1\.5$' 2>/dev/null | head -1) && [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || fail "the installed window never showed"
  # Alt+F4 once the window manager has given it the focus, which takes a moment after
  # the window shows.
  for _ in $(seq 50); do
    xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$id" ] && break
    sleep 0.1
  done
  xdotool key alt+F4
  for _ in $(seq 100); do [ -s "$WORK/window.status" ] && break; sleep 0.1; done
  [ "$(cat "$WORK/window.status" 2>/dev/null)" = 255 ] ||
    fail "the installed window ended with «$(cat "$WORK/window.status" 2>/dev/null)», not 255"
else
  echo "No Xvfb, openbox or xdotool: the installed window is not started."
fi

wine "$drive/Program Files/Kvarbunya/Uninstall.exe" /S || fail "the uninstaller exited with $?"
for _ in $(seq 100); do [ ! -e "$game" ] && [ ! -e "${shortcuts[0]}" ] && [ ! -e "${shortcuts[1]}" ] && break; sleep 0.2; done
for file in "$game" "$window" "${shortcuts[@]}"; do
  [ ! -e "$file" ] || fail "$(basename "$file") is still there after uninstalling"
done
echo "Installed, played (through pipes and in the window) and uninstalled under Wine."
