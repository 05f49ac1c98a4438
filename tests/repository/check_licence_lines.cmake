# SPDX-License-Identifier: GPL-3.0-or-later
# Every tracked source file names its licence in its first line (after a shebang in a script):
#   // SPDX-License-Identifier: GPL-3.0-or-later      C++ sources and headers
#   # SPDX-License-Identifier: GPL-3.0-or-later       CMake, shell and Python, and other scripts
#   cmake -DGIT=git -DSOURCE_DIR=... -P check_licence_lines.cmake
cmake_minimum_required(VERSION 3.25)

set(licence "SPDX-License-Identifier: GPL-3.0-or-later")
execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} -c core.quotePath=off ls-files
                OUTPUT_VARIABLE tracked RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR tracked STREQUAL "")
  message(FATAL_ERROR "git ls-files in ${SOURCE_DIR} failed (${rc})")
endif()
string(REPLACE ";" "\\;" tracked "${tracked}")
string(REPLACE "\n" ";" tracked "${tracked}")

set(checked 0)
set(faults)
foreach(path IN LISTS tracked)
  set(file ${SOURCE_DIR}/${path})
  if(path STREQUAL "" OR IS_DIRECTORY ${file} OR NOT EXISTS ${file})
    continue()  # a tracked file deleted in the working tree
  endif()
  get_filename_component(name ${path} NAME)
  if(name MATCHES "\\.(cpp|h)$")
    set(mark "//")
  elseif(name MATCHES "\\.(cmake|sh|py)$" OR name STREQUAL "CMakeLists.txt")
    set(mark "#")
  else()
    file(READ ${file} head LIMIT 2 HEX)
    if(NOT head STREQUAL "2321")  # "#!": a script by another name
      continue()
    endif()
    set(mark "#")
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS ${file} lines LIMIT_COUNT 2)
  list(LENGTH lines count)
  set(first "")
  if(count GREATER 0)
    list(GET lines 0 first)
  endif()
  if(first MATCHES "^#!" AND count GREATER 1)
    list(GET lines 1 first)
  endif()
  if(NOT first STREQUAL "${mark} ${licence}")
    list(APPEND faults "${path}: begins with '${first}', not '${mark} ${licence}'")
  endif()
endforeach()

if(faults)
  list(LENGTH faults n)
  string(REPLACE ";" "\n  " faults "${faults}")
  message(FATAL_ERROR "${n} of ${checked} source files lack the licence line:\n  ${faults}")
endif()
if(checked EQUAL 0)
  message(FATAL_ERROR "no source file found among the files git tracks in ${SOURCE_DIR}")
endif()
message(STATUS "all ${checked} tracked source files begin with their licence line")
