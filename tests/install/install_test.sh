#!/usr/bin/env bash
# The game as a player installs it: `cmake --install` into a temporary root, and the .debs.
#
# Usage: install_test.sh install|deb BUILD_DIR SOURCE_DIR WINDOW_BUILT(0|1)
#   install  installs into a temporary root (DESTDIR) and checks what lands there: the file
#            list, the modes, the manuals (English, Russian), the menu entries, the AppStream data, the
#            icons, the copyright; then plays the first screens from the installed game.
#   deb      does the same, then builds the packages with CPack (kvarbunya, and
#            kvarbunya-window where the window is built), checks their control data, that
#            each holds its share of the install, lintian, and plays the first screens
#            from them unpacked; then installs them with dpkg into a root of their own
#            (its database a copy of this system's, so that the libraries count as
#            installed), plays the installed game and removes them again. Skipped (77)
#            where dpkg-deb, dpkg-shlibdeps or lintian is missing; the dpkg part is skipped,
#            saying so, where the test is not run as root.
# Checks that need a tool the machine lacks (mandoc, desktop-file-validate, appstreamcli)
# are named as skipped; ./run-tests installs them all.
set -uo pipefail
mode=$1 build=$2 source=$3 window=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/kvarbunya-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
skip() { echo "skipped: $*" >&2; }
have() { command -v "$1" >/dev/null 2>&1; }
export LC_ALL=C.UTF-8

if [ "$mode" = deb ]; then
  for tool in dpkg-deb dpkg-shlibdeps lintian cpack; do
    have "$tool" || { echo "$tool is not installed: the packages are not checked" >&2; exit 77; }
  done
fi

# What each package holds, relative to the prefix /usr; an install holds both.
# kvarbunya: the game in a terminal and on pipes, and the icon both menu entries show.
game_files=(
  games/kvarbunya
  share/applications/kvarbunya.desktop
  share/doc/kvarbunya/changelog.gz
  share/doc/kvarbunya/copyright
  share/man/man6/kvarbunya.6.gz
  share/man/ru/man6/kvarbunya.6.gz
  share/icons/hicolor/scalable/apps/kvarbunya.svg
)
icon_sizes=(16 22 24 32 48 64 128 256)
for size in "${icon_sizes[@]}"; do game_files+=("share/icons/hicolor/${size}x${size}/apps/kvarbunya.png"); done
metainfo=share/metainfo/io.github.kvarbunya.kvarbunya.metainfo.xml
# kvarbunya-window: the window, and what software centres read.
window_files=()
if [ "$window" = 1 ]; then
  window_files=(games/kvarbunya-window share/applications/kvarbunya-window.desktop
                share/doc/kvarbunya-window/changelog.gz share/doc/kvarbunya-window/copyright
                share/man/man6/kvarbunya-window.6.gz share/man/ru/man6/kvarbunya-window.6.gz "$metainfo")
  metainfo_program=kvarbunya-window
else
  game_files+=("$metainfo")
  metainfo_program=kvarbunya
fi
expected=("${game_files[@]}" "${window_files[@]}")

# Lists every file and link under a root, relative to its usr/.
list_files() { (cd "$1/usr" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort); }

# The first screens, played from an installed or unpacked game: the title, the quiz, the
# right answer, then end of input (exit code 255); the same lines the built game prints.
play_first_screens() {
  local game=$1 out code
  out=$(printf ' 4' | timeout 20 "$game" 2>"$work/play.err"); code=$?
  [ "$code" -eq 255 ] || fail "$game: exit code $code after end of input, not 255: $(cat "$work/play.err")"
  # The title and the quiz, the first two chunks of the happy ending's golden file.
  local line
  while IFS= read -r line; do
    grep -qxF -- "$line" <<<"$out" || fail "$game: the first screens lack the line «$line»"
  done < <(awk '/^>>> / { if (++keys == 2) exit; next } !/^#/' "$source/tests/e2e/happy_ending.txt")
  [ "$(grep -c . <<<"$out")" -gt 10 ] || fail "$game: the right answer led nowhere: $out"
  [ "$out" = "$(printf ' 4' | timeout 20 "$build/kvarbunya" 2>/dev/null)" ] ||
    fail "$game prints other lines than $build/kvarbunya"
}

# A PNG's width and height, from its header.
png_size() { od -An -tu4 --endian=big -j16 -N8 "$1" | xargs; }

# Everything about an install under ROOT (the prefix /usr).
check_install() {
  local root=$1 usr=$1/usr
  diff <(printf '%s\n' "${expected[@]}" | LC_ALL=C sort) <(list_files "$root") >"$work/layout.diff" ||
    fail "the installed files differ from the expected ones (< expected, > installed):
$(cat "$work/layout.diff")"

  local file mode
  while read -r file; do
    mode=$(stat -c %a "$usr/$file")
    case $file in
      games/*) [ "$mode" = 755 ] || fail "$file has mode $mode, not 755" ;;
      *) [ -L "$usr/$file" ] || [ "$mode" = 644 ] || fail "$file has mode $mode, not 644" ;;
    esac
  done < <(list_files "$root")

  # The manuals, English and Russian: compressed, rendered by man without a warning,
  # clean for groff and mandoc, with every section, telling every exit code the README
  # tells, and the finished state under code 0.
  local language page rendered section code
  for language in en ru; do
    if [ "$language" = en ]; then
      page=$usr/share/man/man6/kvarbunya.6.gz
      sections=(NAME SYNOPSIS DESCRIPTION OPTIONS CONSOLES KEYS "EXIT STATUS" ENVIRONMENT FILES EXAMPLES "SEE ALSO")
      zero_says="The game is then over: its text stays under «Игра окончена» until the window is closed"
    else
      page=$usr/share/man/ru/man6/kvarbunya.6.gz
      sections=(ИМЯ ОБЗОР ОПИСАНИЕ ПАРАМЕТРЫ КОНСОЛИ КЛАВИШИ "КОД ЗАВЕРШЕНИЯ" ОКРУЖЕНИЕ ФАЙЛЫ ПРИМЕРЫ "СМОТРИТЕ ТАКЖЕ")
      zero_says="Тогда игра окончена: ее текст остается под заголовком «Игра окончена», пока окно не закроют"
    fi
    gzip -t "$page" || fail "the $language manual page is not gzip data"
    # man -l reads the page itself: no locale for Russian is needed, as `man -L ru` needs one.
    rendered=$(MANWIDTH=100 man --warnings -l "$page" 2>"$work/man.err") || fail "man -l $language failed"
    [ -s "$work/man.err" ] && fail "man -l $language warns: $(cat "$work/man.err")"
    diff <(printf '%s\n' "${sections[@]}") <(grep -E '^[^ ]' <<<"$rendered" | sed 1d | sed '$d') >"$work/sections.diff" ||
      fail "the $language manual's sections are not the expected ones (< expected, > shown): $(cat "$work/sections.diff")"
    tr -s ' \n' ' ' <<<"$rendered" | grep -qF '«Кварбуня. Версия 1.5»' ||
      fail "the $language manual page does not show the running title"
    for code in $(sed -n '/^## How the game ends/,/^## /s/^| \([0-9][0-9]*\) |.*/\1/p' "$source/README.md"); do
      grep -qE "^ +$code( |$)" <<<"$rendered" || fail "the $language manual page does not explain exit code $code"
    done
    # Code 0 does not close the window: the finished state waits for it to be closed.
    tr -s ' \n' ' ' <<<"$rendered" | grep -qF "$zero_says" ||
      fail "the $language manual's exit code 0 does not say that the finished state waits for the window to close"
    if [ "$language" = en ]; then
      zcat "$page" | LC_ALL=C grep -nP '[^\x00-\x7F]' >"$work/ascii.out" && fail "the English manual is not ASCII: $(cat "$work/ascii.out")"
      zcat "$page" | groff -ww -man -Tutf8 >/dev/null 2>"$work/groff.err" || fail "groff failed"
    else
      zcat "$page" | head -1 | grep -qxF '.\" -*- coding: UTF-8 -*-' || fail "the Russian manual does not name its encoding"
      zcat "$page" | groff -k -ww -man -Tutf8 >/dev/null 2>"$work/groff.err" || fail "groff failed on the Russian manual"
    fi
    [ -s "$work/groff.err" ] && fail "groff warns on the $language manual: $(cat "$work/groff.err")"
    if have mandoc; then
      # Warnings and errors; not its style note on long input lines, which it measures
      # in the escapes it turns Cyrillic into.
      mandoc -T lint -W warning "$page" >"$work/mandoc.out" 2>&1 ||
        fail "mandoc -T lint $language: $(cat "$work/mandoc.out")"
    else
      skip "mandoc -T lint (mandoc is not installed)"
    fi
    if [ "$window" = 1 ]; then
      [ "$(readlink "$(dirname "$page")/kvarbunya-window.6.gz")" = kvarbunya.6.gz ] ||
        fail "the $language kvarbunya-window.6.gz is not a link to kvarbunya.6.gz"
    fi
  done
  # The menu entries: valid, each starting an installed program, in or out of a terminal.
  local entry name terminal program
  while read -r entry terminal program; do
    [ "$window" = 1 ] || [ "$entry" != kvarbunya-window.desktop ] || continue
    file=$usr/share/applications/$entry
    [ -f "$file" ] || continue  # named by the file list above
    if have desktop-file-validate; then
      desktop-file-validate "$file" >"$work/desktop.out" 2>&1 && [ ! -s "$work/desktop.out" ] ||
        fail "desktop-file-validate $entry: $(cat "$work/desktop.out")"
    fi
    for name in "Terminal=$terminal" "Exec=$program" "Icon=kvarbunya" "Categories=Game;AdventureGame;"; do
      grep -qxF "$name" "$file" || fail "$entry lacks $name"
    done
    grep -q '^Name\[ru\]=Кварбуня' "$file" || fail "$entry has no Russian name"
    grep -q '^Comment\[ru\]=' "$file" || fail "$entry has no Russian comment"
    [ -x "$usr/games/$program" ] || fail "$entry starts $program, which is not installed"
  done <<'ENTRIES'
kvarbunya.desktop true kvarbunya
kvarbunya-window.desktop false kvarbunya-window
ENTRIES
  have desktop-file-validate || skip "desktop-file-validate (desktop-file-utils is not installed)"

  # The AppStream data: valid, naming the menu entry and the program of its package.
  local metainfo=$usr/$metainfo
  if [ -f "$metainfo" ]; then
    if have appstreamcli; then
      appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.out" 2>&1 ||
        fail "appstreamcli validate: $(cat "$work/appstream.out")"
      grep -q '^[EWIP]:' "$work/appstream.out" && fail "appstreamcli reports: $(cat "$work/appstream.out")"
    else
      skip "appstreamcli validate (appstream is not installed)"
    fi
    grep -q '<content_rating type="oars-1.1">' "$metainfo" || fail "the AppStream data has no OARS content rating"
    local picture
    picture=$(sed -n 's|.*<image[^>]*>https://raw.githubusercontent.com/kvarbunya/kvarbunya/main/\(.*\)</image>.*|\1|p' "$metainfo")
    if [ -n "$picture" ] && [ -f "$source/$picture" ]; then
      local width height
      read -r width height < <(png_size "$source/$picture")
      grep -qF "width=\"$width\" height=\"$height\"" "$metainfo" ||
        fail "the AppStream screenshot's size is not that of $picture ($width x $height)"
    else
      fail "the AppStream screenshot ($picture) is not a picture in the source tree"
    fi
    local launchables binaries
    launchables=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
    binaries=$(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo")
    [ "$launchables" = "$metainfo_program.desktop" ] ||
      fail "the AppStream launchables ($launchables) are not $metainfo_program.desktop"
    [ "$binaries" = "$metainfo_program" ] || fail "the AppStream binaries ($binaries) are not $metainfo_program"
  fi

  # The icons: each PNG as large as its folder says.
  local size
  for size in "${icon_sizes[@]}"; do
    file=$usr/share/icons/hicolor/${size}x${size}/apps/kvarbunya.png
    [ -f "$file" ] || continue
    [ "$(head -c8 "$file" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$file is not a PNG"
    [ "$(png_size "$file")" = "$size $size" ] || fail "$file is $(png_size "$file"), not $size x $size"
  done

  # The copyright: machine-readable, and its licence the one in LICENSE.
  file=$usr/share/doc/kvarbunya/copyright
  head -1 "$file" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
  diff <(awk 'on; prev == "" && $0 == "License: Expat" {on = 1} {prev = $0}' "$file" |
         sed -e 's/^ //' -e 's/^\.$//') \
       <(tail -n +5 "$source/LICENSE") >"$work/license.diff" ||
    fail "the copyright file's licence differs from LICENSE: $(cat "$work/license.diff")"
  zcat "$usr/share/doc/kvarbunya/changelog.gz" | head -1 | grep -q '^kvarbunya (' ||
    fail "the changelog does not start with a Debian changelog entry"
  if [ "$window" = 1 ]; then
    for file in copyright changelog.gz; do
      cmp -s "$usr/share/doc/kvarbunya/$file" "$usr/share/doc/kvarbunya-window/$file" ||
        fail "kvarbunya-window's $file is not kvarbunya's"
    done
  fi
}

echo "== installing into a temporary root" >&2
DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; exit 1; }
check_install "$work/root"
play_first_screens "$work/root/usr/games/kvarbunya"

# The packages installed and removed with dpkg, in a root and a database of their own:
# the database starts as a copy of this system's status, so that the libraries the
# packages depend on count as installed and nothing of this system is touched.
install_and_remove() {
  local game_deb=$1 window_deb=$2 root=$work/system admin=$work/dpkg
  mkdir -p "$root" "$admin/info" "$admin/updates" "$admin/triggers"
  cp /var/lib/dpkg/status "$admin/status"
  : >"$admin/available"
  # The system's packages as owning no files here.
  dpkg-query -W -f='${binary:Package}\n' | while read -r package; do : >"$admin/info/$package.list"; done
  dpkg_here() { dpkg --admindir="$admin" --instdir="$root" --log="$work/dpkg.log" "$@"; }
  status_of() { dpkg-query --admindir="$admin" -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null | tr -d ' '; }
  if [ -n "$window_deb" ]; then
    # The window alone is left unconfigured: it needs the game of its own version.
    dpkg_here -i "$window_deb" >"$work/dpkg.out" 2>&1 &&
      fail "dpkg installed kvarbunya-window without kvarbunya: $(cat "$work/dpkg.out")"
    grep -q "depends on kvarbunya (= $version)" "$work/dpkg.out" ||
      fail "dpkg refuses kvarbunya-window alone for another reason: $(cat "$work/dpkg.out")"
    [ "$(status_of kvarbunya-window)" = iU ] || fail "kvarbunya-window alone is $(status_of kvarbunya-window), not unconfigured"
    dpkg_here -r kvarbunya-window >"$work/dpkg.out" 2>&1 || fail "dpkg -r an unconfigured kvarbunya-window: $(cat "$work/dpkg.out")"
  fi
  dpkg_here -i "$game_deb" >"$work/dpkg.out" 2>&1 || fail "dpkg -i kvarbunya: $(cat "$work/dpkg.out")"
  [ "$(status_of kvarbunya)" = ii ] || fail "kvarbunya is not installed after dpkg -i: $(status_of kvarbunya)"
  play_first_screens "$root/usr/games/kvarbunya"
  local rendered
  rendered=$(MANPATH=$root/usr/share/man man 6 kvarbunya 2>&1) || fail "man 6 kvarbunya from the installed package: $rendered"
  grep -qx "EXIT STATUS" <<<"$rendered" || fail "man 6 kvarbunya does not show the installed manual: $rendered"
  rendered=$(MANPATH=$root/usr/share/man man -L ru 6 kvarbunya 2>&1) || fail "man -L ru 6 kvarbunya: $rendered"
  grep -qx "КОД ЗАВЕРШЕНИЯ" <<<"$rendered" || fail "man -L ru 6 kvarbunya does not show the Russian manual: $rendered"
  if [ -n "$window_deb" ]; then
    dpkg_here -i "$window_deb" >"$work/dpkg.out" 2>&1 || fail "dpkg -i kvarbunya-window: $(cat "$work/dpkg.out")"
    [ "$(status_of kvarbunya-window)" = ii ] || fail "kvarbunya-window is not installed: $(status_of kvarbunya-window)"
    [ "$("$root/usr/games/kvarbunya-window" --version)" = "kvarbunya-window $version" ] ||
      fail "the installed kvarbunya-window does not answer --version"
    rendered=$(MANPATH=$root/usr/share/man man 6 kvarbunya-window 2>&1) || fail "man 6 kvarbunya-window: $rendered"
    grep -qx "EXIT STATUS" <<<"$rendered" || fail "man 6 kvarbunya-window does not show the manual: $rendered"
    rendered=$(MANPATH=$root/usr/share/man man -L ru 6 kvarbunya-window 2>&1) || fail "man -L ru 6 kvarbunya-window: $rendered"
    grep -qx "КОД ЗАВЕРШЕНИЯ" <<<"$rendered" || fail "man -L ru 6 kvarbunya-window does not show the Russian manual"
    # The game stays while the window needs it.
    dpkg_here -r kvarbunya >"$work/dpkg.out" 2>&1 && fail "dpkg removed kvarbunya under kvarbunya-window"
    [ -x "$root/usr/games/kvarbunya" ] || fail "a refused removal took kvarbunya away"
    dpkg_here -r kvarbunya-window >"$work/dpkg.out" 2>&1 || fail "dpkg -r kvarbunya-window: $(cat "$work/dpkg.out")"
    [ -e "$root/usr/games/kvarbunya-window" ] && fail "kvarbunya-window is still there after its removal"
    [ -x "$root/usr/games/kvarbunya" ] || fail "removing kvarbunya-window took kvarbunya away"
  fi
  dpkg_here -r kvarbunya >"$work/dpkg.out" 2>&1 || fail "dpkg -r kvarbunya: $(cat "$work/dpkg.out")"
  local left
  left=$(cd "$root" && find . ! -type d)
  [ -z "$left" ] || fail "files left after both packages were removed: $left"
  local package
  for package in kvarbunya kvarbunya-window; do
    dpkg-query --admindir="$admin" -W "$package" >/dev/null 2>&1 && [ "$(status_of "$package")" != un ] &&
      fail "$package is still known to dpkg after its removal: $(status_of "$package")"
  done
}

if [ "$mode" = deb ]; then
  echo "== building the packages" >&2
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; exit 1; }
  version=$(sed -n 's/^project(kvarbunya VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
  arch=$(dpkg --print-architecture)
  packages=(kvarbunya)
  [ "$window" = 1 ] && packages+=(kvarbunya-window)
  diff <(printf '%s\n' "${packages[@]/%/_${version}_$arch.deb}" | LC_ALL=C sort) \
       <(cd "$work/deb" && ls -- *.deb | LC_ALL=C sort) >"$work/debs.diff" ||
    { fail "cpack made other packages than ${packages[*]} (< expected, > made): $(cat "$work/debs.diff")"; exit 1; }

  for package in "${packages[@]}"; do
    deb=$work/deb/${package}_${version}_$arch.deb
    summary="humorous branching text quest in Russian"
    [ "$package" = kvarbunya-window ] && summary+=" - desktop window"
    for field in "Package: $package" "Version: $version" "Section: games" "Priority: optional" \
                 "Maintainer: Kvarbunya developers <team@kvarbunya.org>" "Description: $summary"; do
      dpkg-deb -f "$deb" | grep -qxF "$field" || fail "$package's control file lacks «$field»"
    done
    depends=$(dpkg-deb -f "$deb" Depends)
    for library in libc6 libncursesw6 libstdc++6; do
      grep -q "\b$library (>=" <<<"$depends" || fail "$package's Depends ($depends) does not name $library"
    done
    [ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] || fail "$package has no long description"
    if [ "$package" = kvarbunya ]; then
      # The point of the split: a terminal player gets no SDL, X11 or fontconfig.
      grep -Eq 'sdl|x11|fontconfig|libx' <<<"$depends" && fail "kvarbunya depends on the window's libraries: $depends"
      share=("${game_files[@]}")
    else
      grep -q "^kvarbunya (= $version)," <<<"$depends" ||
        fail "kvarbunya-window does not depend on kvarbunya (= $version): $depends"
      for library in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libfontconfig1; do
        grep -q "\b$library\b" <<<"$depends" || fail "kvarbunya-window's Depends ($depends) does not name $library"
      done
      share=("${window_files[@]}")
    fi

    # Each package holds its share of the install, owned by root, and nothing else.
    diff <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | LC_ALL=C sort) \
         <(printf '%s\n' "${share[@]}" | LC_ALL=C sort) >"$work/contents.diff" ||
      fail "$package holds other files than its share of the install (< package, > expected): $(cat "$work/contents.diff")"
    dpkg-deb -c "$deb" | awk '$2 != "root/root"' | grep . && fail "$package has files not owned by root"

    echo "== lintian $package" >&2
    lintian --fail-on error,warning "$deb" >"$work/lintian.out" 2>"$work/lintian.err" ||
      fail "lintian $package: $(cat "$work/lintian.out" "$work/lintian.err")"
    cat "$work/lintian.out" >&2
    dpkg-deb -x "$deb" "$work/unpacked" || fail "dpkg-deb -x $package failed"
  done

  echo "== playing from the unpacked packages" >&2
  check_install "$work/unpacked"
  for program in "$work"/unpacked/usr/games/*; do
    if have file; then
      file "$program" | grep -q ', stripped' || fail "$(basename "$program") in the package is not stripped"
    fi
    ldd "$program" | grep 'not found' && fail "$(basename "$program") in the package lacks libraries"
  done
  play_first_screens "$work/unpacked/usr/games/kvarbunya"

  if [ "$(id -u)" -eq 0 ]; then
    echo "== installing and removing the packages with dpkg" >&2
    window_deb=""
    [ "$window" = 1 ] && window_deb=$work/deb/kvarbunya-window_${version}_$arch.deb
    install_and_remove "$work/deb/kvarbunya_${version}_$arch.deb" "$window_deb"
  else
    skip "installing and removing the packages with dpkg (it needs root)"
  fi
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "install ($mode): all checks passed" >&2
