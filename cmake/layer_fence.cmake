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

# A build tree in any state: configured (CMakeCache.txt) or still being configured
# (CMakeFiles/ comes first), in-source builds' CMakeFiles/ included.
function(sivre_is_build_tree out dir)
  get_filename_component(name "${dir}" NAME)
  if(name STREQUAL "CMakeFiles" OR EXISTS "${dir}/CMakeCache.txt" OR IS_DIRECTORY "${dir}/CMakeFiles")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Every C and C++ file of the tree, relative to it: the project's own sources. The walk
# leaves out build trees wherever they lie, hidden folders, and every link, so the
# layer trees of a build (links back into the sources) are never read.
function(sivre_fence_sources out root)
  set(found "")
  set(pending "${root}")
  while(pending)
    list(POP_FRONT pending dir)
    file(GLOB entries LIST_DIRECTORIES true "${dir}/*")
    foreach(entry IN LISTS entries)
      get_filename_component(name "${entry}" NAME)
      if(IS_SYMLINK "${entry}" OR name MATCHES "^\\.")
        continue()
      elseif(IS_DIRECTORY "${entry}")
        sivre_is_build_tree(build "${entry}")
        if(NOT build)
          list(APPEND pending "${entry}")
        endif()
      elseif(name MATCHES "\\.(cpp|hpp|h|c)$")
        file(RELATIVE_PATH rel "${root}" "${entry}")
        list(APPEND found "${rel}")
      endif()
    endforeach()
    # With CONFIGURE_DEPENDS, a file added to a folder reruns the configure step.
    if(ARGN)
      file(GLOB watched ${ARGN} "${dir}/*.cpp" "${dir}/*.hpp" "${dir}/*.h" "${dir}/*.c")
    endif()
  endwhile()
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
  cmake_minimum_required(VERSION 3.20)
  sivre_fence_check(${SOURCE_DIR})
endif()
