# The layer fence on one-file trees: each include below either fails the check, naming
# its file and line, or passes.
#   cmake -DSOURCE_DIR=<project> -DWORK_DIR=<scratch directory> -P cmake/layer_fence_test.cmake
set(cases
  "refused|config/a.cpp|#include \"../update/refresh.hpp\""
  "refused|config/a.cpp|#include <config/../update/refresh.hpp>"
  "refused|platform/terminal/a.cpp|#include \"./../base/text.hpp\""
  "refused|tests/a.cpp|#include \"../config/form.hpp\""
  "refused|update/a.cpp|#include <curses.h>"
  "refused|update/a.hpp|  #  include \"ncursesw/curses.h\""
  "refused|launch/a.cpp|#include<ncurses.h>"
  "refused|screen/a.cpp|#include <term.h>"
  "refused|platform/base/a.cpp|#include <termcap.h>"
  "refused|newfolder/a.c|#include <ncurses/curses.h>"
  "allowed|config/a.cpp|#include \"config/form.hpp\""
  "allowed|update/a.cpp|#include <termios.h>"
  "allowed|platform/terminal/a.cpp|#include <curses.h>"
  "allowed|tests/platform/terminal/a.cpp|#include <term.h>"
  "allowed|bench/a.c|#include <curses.h>"
  "allowed|build-x/a.cpp|#include \"../x.hpp\""
)
# Beside each case lie what the check must never read, each with a refused include:
# a configured build tree below a top folder, one being configured (only CMakeFiles/
# so far), an in-source build's CMakeFiles/, a plain folder with a link back to the
# root (as a build's layer trees have), and a link to a folder outside.
set(refused_line "#include <curses.h>")
set(decoys out/debug/CMakeCache.txt out/debug/a.cpp out/new/CMakeFiles/x.txt out/new/a.cpp
           CMakeFiles/a.cpp)
set(failures 0)
foreach(c IN LISTS cases)
  string(REGEX MATCH "^([a-z]+)\\|([^|]+)\\|(.*)$" _ "${c}")
  set(expect ${CMAKE_MATCH_1})
  set(file ${CMAKE_MATCH_2})
  set(line "${CMAKE_MATCH_3}")
  set(tree ${WORK_DIR}/tree)
  file(REMOVE_RECURSE ${WORK_DIR})
  # The include stands on line 3, after lines that CMake lists would split.
  file(WRITE ${tree}/${file} "int a[2]; int b;\n\n${line}\n")
  file(WRITE ${tree}/build-x/CMakeCache.txt "")
  foreach(d IN LISTS decoys)
    file(WRITE ${tree}/${d} "${refused_line}\n")
  endforeach()
  file(WRITE ${WORK_DIR}/outside/a.cpp "${refused_line}\n")
  file(MAKE_DIRECTORY ${tree}/out/plain)
  file(CREATE_LINK ${tree} ${tree}/out/plain/root SYMBOLIC)
  file(CREATE_LINK ${WORK_DIR}/outside ${tree}/outside SYMBOLIC)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${SOURCE_DIR}/cmake/layer_fence.cmake
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect STREQUAL "refused")
    string(FIND "${out}" "${file}:3: refused" at)
    string(FIND "${out}" "layer fence: 1 include(s) refused" once)
    if(rc EQUAL 0 OR at EQUAL -1 OR once EQUAL -1)
      message(NOTICE "not refused once, as ${file}:3: ${line}\n${out}")
      math(EXPR failures "${failures} + 1")
    endif()
  elseif(NOT rc EQUAL 0)
    message(NOTICE "refused: ${file}: ${line}\n${out}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
if(failures)
  message(FATAL_ERROR "${failures} case(s) wrong")
endif()
