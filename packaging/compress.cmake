# SPDX-License-Identifier: GPL-3.0-or-later
# Compresses a file the way Debian wants its documentation: gzip at its best, without the
# name and time stamp that would make two builds of the same source differ.
#   cmake -DINPUT=... -DOUTPUT=... -P compress.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND gzip -9nc ${INPUT} OUTPUT_FILE ${OUTPUT}.part RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "gzip ${INPUT} failed (${rc})")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
