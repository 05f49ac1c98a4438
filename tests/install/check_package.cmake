# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of this build into a scratch folder and has lintian judge it: any
# error or warning fails; informational tags are listed and may stay.
#   cmake -DBUILD_DIR=... -DLINTIAN=... -DSCRATCH=... -P check_package.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${SCRATCH}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(GLOB debs ${SCRATCH}/velmora_*.deb)
list(LENGTH debs count)
if(NOT rc EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages (${rc}):\n${out}")
endif()

execute_process(COMMAND ${LINTIAN} --display-info --fail-on none ${debs}
                RESULT_VARIABLE rc OUTPUT_VARIABLE report ERROR_VARIABLE err)
string(REGEX MATCHALL "(^|\n)[EW]: [^\n]+" faults "${report}")
if(NOT rc EQUAL 0 OR faults)
  message(FATAL_ERROR "lintian (${rc}) on ${debs}:\n${report}${err}")
endif()
message(STATUS "lintian: no error and no warning on ${debs}\n${report}")
file(REMOVE_RECURSE ${SCRATCH})
