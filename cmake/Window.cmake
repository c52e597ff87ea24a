# Whether the desktop window (kvarbunya-window) is built: KVARBUNYA_WINDOW says AUTO (where
# SDL2, SDL2_ttf and fontconfig are found), ON (they must be found) or OFF. The answer is
# KVARBUNYA_WINDOW_BUILT, the one variable the rest of the build asks; where it is ON,
# PkgConfig::KV_SDL is the three libraries.
set(KVARBUNYA_WINDOW AUTO CACHE STRING "Build the desktop window: AUTO (where SDL2 is found), ON or OFF")
set_property(CACHE KVARBUNYA_WINDOW PROPERTY STRINGS AUTO ON OFF)

string(TOUPPER "${KVARBUNYA_WINDOW}" _kv_window)
if(_kv_window STREQUAL "AUTO")
  set(_kv_window_wanted AUTO)
elseif(_kv_window MATCHES "^(ON|YES|TRUE|Y|1)$")
  set(_kv_window_wanted ON)
elseif(_kv_window MATCHES "^(OFF|NO|FALSE|N|0|)$")
  set(_kv_window_wanted OFF)
else()
  message(FATAL_ERROR "KVARBUNYA_WINDOW is \"${KVARBUNYA_WINDOW}\"; it takes AUTO, ON or OFF")
endif()

set(KVARBUNYA_WINDOW_BUILT OFF)
if(EMSCRIPTEN)
  # The browser has a console of its own.
  if(_kv_window_wanted STREQUAL "ON")
    message(FATAL_ERROR "KVARBUNYA_WINDOW is ON, but the desktop window is not built for the browser")
  endif()
elseif(NOT _kv_window_wanted STREQUAL "OFF")
  find_package(PkgConfig)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(KV_SDL IMPORTED_TARGET sdl2 SDL2_ttf fontconfig)
  endif()
  if(KV_SDL_FOUND)
    set(KVARBUNYA_WINDOW_BUILT ON)
  elseif(_kv_window_wanted STREQUAL "ON")
    message(FATAL_ERROR "KVARBUNYA_WINDOW is ON, but SDL2, SDL2_ttf or fontconfig is not found "
                        "(Debian: pkg-config libsdl2-dev libsdl2-ttf-dev libfontconfig-dev)")
  else()
    message(STATUS "SDL2, SDL2_ttf or fontconfig not found: no kvarbunya-window")
  endif()
endif()

# DejaVu Sans Mono's file, which the package recommends: the font the window falls back
# on where fontconfig gives no answer in time (or none), and the one font its tests are
# shown, so that what they measure does not hang on whichever monospace font the
# desktop prefers.
set(KVARBUNYA_WINDOW_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
    CACHE FILEPATH "DejaVu Sans Mono's file: the window's fall-back font, and its tests'")
