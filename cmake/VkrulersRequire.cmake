# The packages each optional part of the build needs, and the summary of what
# is built. A part that is on and misses a package stops the configuration
# with the package's name, the Debian package that has it, and the option
# that does without the part: nothing is left out without a word.

# Stops the configuration: `option` is on, but `what` was not found.
function(_vkrulers_missing option what debian)
  message(FATAL_ERROR
          "${option} is ON, but ${what} was not found: install the Debian package(s) ${debian} "
          "(scripts/setup.sh installs everything), or configure with -D${option}=OFF")
endfunction()

# vkrulers_require_package(<option> <package> <debian packages> [find_package arguments...]):
# find_package(<package> ...) for the part that `option` switches on.
macro(vkrulers_require_package option package debian)
  find_package(${package} ${ARGN} QUIET)
  if(NOT ${package}_FOUND)
    _vkrulers_missing(${option} "the CMake package ${package}" "${debian}")
  endif()
endmacro()

# vkrulers_require_modules(<option> <prefix> <debian packages> <pkg-config modules...>):
# pkg_check_modules(<prefix> IMPORTED_TARGET <modules>) for the part that `option` switches on.
macro(vkrulers_require_modules option prefix debian)
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${ARGN})
  if(NOT ${prefix}_FOUND)
    string(REPLACE ";" ", " _vkrulers_modules "${ARGN}")
    _vkrulers_missing(${option} "the pkg-config module(s) ${_vkrulers_modules}" "${debian}")
  endif()
endmacro()

# One line of the summary: `label` is on, or off and why: an option it needs
# (the further arguments) is off, or its own option is.
function(_vkrulers_summary_line label option)
  set(state "off (${option}=OFF)")
  foreach(needs IN LISTS ARGN)
    if(NOT ${needs})
      set(state "off (it needs ${needs}, which is OFF)")
      break()
    endif()
  endforeach()
  if(${option})
    set(state "on")
  endif()
  string(LENGTH "${label}" length)
  math(EXPR pad "22 - ${length}")
  string(REPEAT " " ${pad} padding)
  message(STATUS "  ${label}${padding}${state}")
endfunction()

function(vkrulers_summary)
  if(CMAKE_COMPILE_WARNING_AS_ERROR)
    set(werror "warnings are errors")
  else()
    set(werror "warnings are not errors")
  endif()
  message(STATUS "vkrulers ${PROJECT_VERSION}: build type ${CMAKE_BUILD_TYPE}, ${werror}, "
                 "sanitizers ${VKRULERS_SANITIZE}, fuzzers ${VKRULERS_FUZZ}")
  message(STATUS "  libraries             vkrulers-platform, vkrulers, the package vkrulerspkg")
  _vkrulers_summary_line("Cairo backend" VKRULERS_BUILD_CAIRO)
  _vkrulers_summary_line("CUPS printer" VKRULERS_BUILD_CUPS VKRULERS_BUILD_CAIRO)
  _vkrulers_summary_line("GTK 4 widgets" VKRULERS_BUILD_GTK VKRULERS_BUILD_CAIRO)
  if(VKRULERS_BUILD_GTK AND VKRULERS_SANITIZE)
    message(STATUS "  introspection data    off (not in a sanitizer build)")
  else()
    _vkrulers_summary_line("introspection data" VKRULERS_BUILD_GIR VKRULERS_BUILD_GTK)
  endif()
  _vkrulers_summary_line("Qt 6 widgets" VKRULERS_BUILD_QT VKRULERS_BUILD_CAIRO VKRULERS_BUILD_TOOLS)
  _vkrulers_summary_line("vkruler" VKRULERS_BUILD_TOOLS)
  _vkrulers_summary_line("man page vkruler.1" VKRULERS_BUILD_MAN VKRULERS_BUILD_TOOLS)
  _vkrulers_summary_line("vkdesign" VKRULERS_BUILD_DESIGN VKRULERS_BUILD_GTK)
  _vkrulers_summary_line("tests" VKRULERS_BUILD_TESTS VKRULERS_BUILD_TOOLS)
  _vkrulers_summary_line("benchmarks" VKRULERS_BUILD_BENCH VKRULERS_BUILD_CAIRO)
endfunction()
