# SPDX-License-Identifier: GPL-3.0-or-later
# One manual page by help2man, compressed as Debian wants it (gzip -9, no name or time stamp).
#   cmake -DHELP2MAN=... -DPROGRAM=... -DINCLUDE=NAME.h2m -DOUTPUT=NAME.1.gz -DSOURCE_DATE_EPOCH=...
#         -P make_manual_page.cmake
# A program with commands (velmora-cli) also gets a section with the --help of each command,
# so that the page lists every option and not only the commands.
cmake_minimum_required(VERSION 3.25)

foreach(var HELP2MAN PROGRAM INCLUDE OUTPUT SOURCE_DATE_EPOCH)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_manual_page.cmake needs -D${var}=...")
  endif()
endforeach()

# Text as roff shows it literally: backslashes, minus signs, and no line read as a request.
function(roff_literal text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'/])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(includes --include=${INCLUDE})
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${rc})")
endif()
if(help MATCHES "\nCommands:\n(([ ]+[a-z]+[^\n]*\n)+)")
  string(REGEX MATCHALL "\n  [a-z]+" names "\n${CMAKE_MATCH_1}")
  set(section "[COMMAND OPTIONS]\nEach command takes the options below; its --help prints them too.\n")
  foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    execute_process(COMMAND ${PROGRAM} ${name} --help OUTPUT_VARIABLE usage RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${PROGRAM} ${name} --help failed (${rc})")
    endif()
    string(REGEX REPLACE "\n+$" "" usage "${usage}")
    roff_literal("${usage}" usage)
    string(APPEND section ".SS ${name}\n.nf\n${usage}\n.fi\n")
  endforeach()
  set(generated ${OUTPUT}.commands.h2m)
  file(WRITE ${generated} "${section}")
  list(APPEND includes --include=${generated})
endif()

string(REGEX REPLACE "\\.gz$" "" page ${OUTPUT})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH} LC_ALL=C.UTF-8
          ${HELP2MAN} --no-info --section=1 ${includes} --output=${page} ${PROGRAM}
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "help2man ${PROGRAM} failed (${rc}): ${err}")
endif()
execute_process(COMMAND gzip -9nf ${page} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip ${page} failed (${rc})")
endif()
