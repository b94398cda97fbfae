# The layer fence. Included, it gives sivre_fence_sources(); run as a script,
#   cmake -DSOURCE_DIR=<tree> -P cmake/layer_fence.cmake
# it fails, naming each file and line, on an include that climbs with ".." (out of its
# folder, past the include paths that keep the layers apart) and on the terminal
# library's headers outside the folders allowed to use it.

# Only these may include the terminal library: its layer, and the tests, benchmarks and
# fuzz targets, which may use every layer.
set(SIVRE_CURSES_ALLOWED "^(platform/terminal|tests|bench|fuzz)/")
set(SIVRE_CURSES_HEADERS
    "^(ncursesw?/.*|n?curses\\.h|curses[a-z]*\\.h|cursslk\\.h|eti\\.h|etip\\.h|form\\.h|menu\\.h|panel\\.h|nc_tparm\\.h|ncurses_dll\\.h|term\\.h|term_entry\\.h|termcap\\.h|tic\\.h|unctrl\\.h)$")

# Every C and C++ file of the tree, relative to it; build trees inside it are left out.
function(sivre_fence_sources out root)
  file(GLOB tops LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
  set(patterns "")
  foreach(top ${tops})
    if(IS_DIRECTORY ${root}/${top} AND NOT top MATCHES "^\\." AND NOT EXISTS ${root}/${top}/CMakeCache.txt)
      foreach(ext cpp hpp h c)
        list(APPEND patterns ${root}/${top}/*.${ext})
      endforeach()
    endif()
  endforeach()
  set(found "")
  if(patterns)
    file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${root} ${ARGN} ${patterns})
  endif()
  list(SORT found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(sivre_fence_check root)
  sivre_fence_sources(files ${root})
  set(refused 0)
  foreach(f ${files})
    file(READ ${root}/${f} text)
    # One list item per line: characters that CMake lists treat specially go first.
    string(REGEX REPLACE "[][;\\]" "_" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(n 0)
    foreach(line IN LISTS lines)
      math(EXPR n "${n} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"]")
        continue()
      endif()
      set(target ${CMAKE_MATCH_1})
      if(target MATCHES "(^|/)\\.\\.(/|$)")
        message(NOTICE "${f}:${n}: refused: \"${target}\" climbs with \"..\"; include it by its path from the root")
        math(EXPR refused "${refused} + 1")
      elseif(target MATCHES "${SIVRE_CURSES_HEADERS}" AND NOT f MATCHES "${SIVRE_CURSES_ALLOWED}")
        message(NOTICE "${f}:${n}: refused: \"${target}\" is the terminal library's, used only in platform/terminal/")
        math(EXPR refused "${refused} + 1")
      endif()
    endforeach()
  endforeach()
  if(refused)
    message(FATAL_ERROR "layer fence: ${refused} include(s) refused")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  sivre_fence_check(${SOURCE_DIR})
endif()
