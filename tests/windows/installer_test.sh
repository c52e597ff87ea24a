#!/usr/bin/env bash
# The Windows installer as a player runs it, under Wine: CPack makes it, it installs
# silently (/S) into a prefix of its own, the Start menu gets its folder «Кварбуня» and
# in it the shortcut «Кварбуня» to the installed game, the list of installed programs
# names it «Кварбуня», the installed game plays a death road through pipes and ends
# with 0 on Escape, and the uninstaller (silent too) takes everything away again.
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
programs="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs"
shortcut="$programs/Кварбуня/Кварбуня.lnk"
[ -f "$shortcut" ] || fail "no Start-menu shortcut Кварбуня/Кварбуня.lnk: $(cd "$programs" && find . -name '*.lnk')"
# The shortcut's target, the local path in its link information, is the installed game.
target=$(python3 - "$shortcut" <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read()
path = re.search(rb"[A-Za-z]:\\[^\x00]*?\.exe(?=\x00)", data)
print(path.group().decode("cp1252") if path else "")
PY
)
[ "$target" = 'C:\Program Files\Kvarbunya\kvarbunya.exe' ] || fail "the shortcut starts «$target», not the installed game"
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

wine "$drive/Program Files/Kvarbunya/Uninstall.exe" /S || fail "the uninstaller exited with $?"
for _ in $(seq 100); do [ ! -e "$game" ] && [ ! -e "$shortcut" ] && break; sleep 0.2; done
[ ! -e "$game" ] || fail "kvarbunya.exe is still there after uninstalling"
[ ! -e "$shortcut" ] || fail "the Start-menu shortcut is still there after uninstalling"
echo "Installed, played and uninstalled under Wine."
