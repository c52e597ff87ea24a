# Sourced by ./play and ./run-tests: makes sure Debian packages are installed.
#   need_packages PACKAGE...
# As root, missing packages are installed with apt-get; otherwise the command says
# which are missing and how to install them, and stops.

need_packages() {
  local missing=() package
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "This is not a Debian system; make sure these are installed: $*" >&2
    return 0
  fi
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing ${missing[*]} ..." >&2
  export DEBIAN_FRONTEND=noninteractive
  if ! apt-get install -y --no-install-recommends "${missing[@]}" >&2; then
    apt-get update >&2 && apt-get install -y --no-install-recommends "${missing[@]}" >&2 || {
      echo "Could not install: ${missing[*]}" >&2
      exit 1
    }
  fi
}

# What building the game needs.
GAME_PACKAGES=(g++ cmake make libncurses-dev)
# The desktop window (kvarbunya-window): SDL2, SDL_ttf, fontconfig, Xlib and a font with
# Cyrillic (the error box is drawn in that font, not in the X server's core fonts).
WINDOW_PACKAGES=(pkg-config libsdl2-dev libsdl2-ttf-dev libfontconfig-dev libx11-dev fonts-dejavu-core)
# Everything the normal build makes.
BUILD_PACKAGES=("${GAME_PACKAGES[@]}" "${WINDOW_PACKAGES[@]}")
# What the tests need besides.
TEST_PACKAGES=(libgtest-dev python3 tmux screen clang-format clang-tidy cppcheck clang libclang-rt-14-dev)
# The window under Xvfb: typing, titles, closing as a window manager does, screenshots;
# and a second fixed-pitch font with Cyrillic, which many desktops have and fontconfig
# prefers to DejaVu Sans Mono, so that the window's tests always run beside it (they
# choose their font themselves).
TEST_PACKAGES+=(xvfb xdotool x11-utils python3-xlib imagemagick xclip fonts-noto-mono)
# Google Benchmark: the benchmarks in bench/ are built with the tests.
TEST_PACKAGES+=(libbenchmark-dev)
# And for the install and package tests: the .debs, lintian, the validators, the manual.
TEST_PACKAGES+=(dpkg-dev lintian desktop-file-utils appstream mandoc groff-base man-db file)
# The Windows game, cross-built with mingw-w64 and tested under Wine: the compilers
# (POSIX threads), Wine's 64-bit loader, NSIS for the installer, GoogleTest's sources
# to build for Windows, and Xvfb for the error box (in the window's list above); openbox,
# the window manager Wine needs to give the game's own window the focus and to turn
# Alt+F4 into a close (with xdotool, xclip and ImageMagick from the test packages).
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine64 nsis googletest openbox)
# What bench/run needs besides (it is not part of the tests).
BENCH_PACKAGES=(strace)
# tools/check-format, the sources against .clang-format.
FORMAT_PACKAGES=(clang-format)

# The web page: emscripten builds it (with cmake and make); the browser tests drive Debian's chromium with
# puppeteer-core from npm (see tests/web).
WEB_BUILD_PACKAGES=(cmake make emscripten)
WEB_TEST_PACKAGES=(chromium fonts-dejavu-core python3)  # a fixed-pitch font with Cyrillic; a web server

# npm and node: the ones on PATH when there are any, Debian's otherwise.
need_npm() {
  command -v npm >/dev/null 2>&1 || need_packages nodejs npm
}

# Debian's emscripten runs its JavaScript tools with the node on PATH, and finds their
# modules (acorn and the like) where Debian's node would look. Another node is shown the
# way.
use_emscripten_node() {
  if ! node -e "require('acorn')" >/dev/null 2>&1 && [ -d /usr/share/nodejs ]; then
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  fi
}
