# The build's hardening, as Debian's defaults give it: fortified libc calls, stack
# protector and stack-clash protection, control-flow protection (IBT and SHSTK notes),
# position-independent executables, and full RELRO (relro and now).
#
# The flags are added after whatever a packager passes in CMAKE_CXX_FLAGS and the
# linker flags, and never override a choice made there: a family the packager's flags
# already name (-D_FORTIFY_SOURCE=3, -fno-stack-protector, -z lazy...) is left to them.
# In a sanitized build (KVARBUNYA_SANITIZE), _FORTIFY_SOURCE is left out: the
# sanitizers check those calls themselves and clash with the fortified ones.
#
# They are for native programs: a WebAssembly build (Emscripten) has no ELF, no libc
# to fortify and no machine stack to protect, and is left as it is. A Windows build
# (mingw-w64) has no ELF either: it gets what a PE file offers, a relocatable image
# loaded anywhere in the 64-bit space (ASLR with high-entropy addresses) and data that
# is never run (DEP), besides the stack protector and the fortified calls.
option(KVARBUNYA_HARDENING "Build with the hardening flags" ON)
if(EMSCRIPTEN)
  set(KVARBUNYA_HARDENING OFF)
endif()

string(TOUPPER "${CMAKE_BUILD_TYPE}" _kv_config)
set(_kv_compile_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_kv_config}}")
set(_kv_link_flags "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${_kv_config}}")
# The last -O the compiler sees decides whether it optimises; fortifying needs it.
# Without optimisation there is nothing to fortify with (a Debug build): the test then
# leaves the fortified calls out too.
string(REGEX MATCHALL "(^| )-O[^ ]*" _kv_optimisations "${_kv_compile_flags}")
list(POP_BACK _kv_optimisations _kv_optimisation)
string(STRIP "${_kv_optimisation}" _kv_optimisation)
set(KVARBUNYA_OPTIMISED OFF)
if(_kv_optimisation AND NOT _kv_optimisation STREQUAL "-O0")
  set(KVARBUNYA_OPTIMISED ON)
endif()

if(KVARBUNYA_HARDENING AND WIN32)
  if(NOT _kv_compile_flags MATCHES "_FORTIFY_SOURCE" AND KVARBUNYA_OPTIMISED)
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-D_FORTIFY_SOURCE=2>)
  endif()
  # Only for C++: the resource compiler gets the compile options too.
  if(NOT _kv_compile_flags MATCHES "stack-protector")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fstack-protector-strong>)
    add_link_options(-fstack-protector-strong)
  endif()
  add_link_options(LINKER:--dynamicbase LINKER:--nxcompat LINKER:--high-entropy-va)
elseif(KVARBUNYA_HARDENING)
  include(CheckCXXCompilerFlag)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)

  if(NOT KVARBUNYA_SANITIZE AND NOT _kv_compile_flags MATCHES "_FORTIFY_SOURCE" AND KVARBUNYA_OPTIMISED)
    add_compile_options(-D_FORTIFY_SOURCE=2)
  endif()
  if(NOT _kv_compile_flags MATCHES "stack-protector")
    add_compile_options(-fstack-protector-strong)
  endif()
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(REGEX REPLACE "^-f" "" _kv_family "${flag}")
    string(MAKE_C_IDENTIFIER "KV_HAS${flag}" _kv_check)
    check_cxx_compiler_flag(${flag} ${_kv_check})
    if(${_kv_check} AND NOT _kv_compile_flags MATCHES "${_kv_family}")
      add_compile_options(${flag})
    endif()
  endforeach()
  if(NOT _kv_link_flags MATCHES "relro")
    add_link_options(LINKER:-z,relro)
  endif()
  if(NOT _kv_link_flags MATCHES "-z,?(now|lazy)")
    add_link_options(LINKER:-z,now)
  endif()
endif()

# Every executable target defined in DIRECTORY and below it, as generator expressions
# for its file, into OUT.
function(kvarbunya_executables directory out)
  set(files "")
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND files $<TARGET_FILE:${target}>)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    kvarbunya_executables(${subdirectory} more)
    list(APPEND files ${more})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The test that every executable this build makes (the game, its window, the tests
# themselves) is hardened. Call it once all the targets are defined.
function(kvarbunya_hardening_test)
  if(NOT KVARBUNYA_HARDENING OR KVARBUNYA_SANITIZE)
    return()
  endif()
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  kvarbunya_executables(${PROJECT_SOURCE_DIR} executables)
  if(WIN32)
    add_test(NAME hardening COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/check-pe-hardening
             ${executables})
    return()
  endif()
  set(options --objects ${PROJECT_BINARY_DIR})
  if(NOT KVARBUNYA_OPTIMISED)
    list(APPEND options --unoptimised)
  endif()
  add_test(NAME hardening COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/check-hardening
           ${options} ${executables})
endfunction()
