#!/usr/bin/env bash
# The Windows installer as a player runs it, under Wine: CPack makes it, it installs
# silently (/S) into a prefix of its own, the Start menu gets its shortcut, the
# installed game plays a death road through pipes and ends with 0 on Escape, and the
# uninstaller (silent too) takes everything away again.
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
trap 'WINEPREFIX="$WORK/prefix" "$(dirname "$LOADER")/wineserver" -k >/dev/null 2>&1 || true; rm -rf "$WORK"' EXIT
export WINEPREFIX=$WORK/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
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
shortcut=$(find "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs" -name 'Kvarbunya.lnk' | head -1)
[ -n "$shortcut" ] || fail "no Start-menu shortcut"

# The installed game: the title key, the quiz's answer, two pauses, a death ("1" at the
# stranger's menu), and Escape at the restart prompt, which ends the game with 0.
status=0
output=$(printf ' 4xx1\033' | wine "$game") || status=$?
[ "$status" = 0 ] || fail "the installed game exited with $status, not 0"
grep -qF "Хотите снова пройти игру с первого уровня?" <<<"$output" || fail "no restart prompt from the installed game"

wine "$drive/Program Files/Kvarbunya/Uninstall.exe" /S || fail "the uninstaller exited with $?"
for _ in $(seq 100); do [ ! -e "$game" ] && [ ! -e "$shortcut" ] && break; sleep 0.2; done
[ ! -e "$game" ] || fail "kvarbunya.exe is still there after uninstalling"
[ ! -e "$shortcut" ] || fail "the Start-menu shortcut is still there after uninstalling"
echo "Installed, played and uninstalled under Wine."
