# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a fresh prefix and checks what a desktop needs to find there.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DAPP_ID=... -DMAN_PAGES=ON|OFF -P check_install.cmake
# The desktop entry and the AppStream metadata are also run through Debian's validators when
# they are installed (desktop-file-utils, appstream).

cmake_minimum_required(VERSION 3.25)

foreach(var BUILD_DIR PREFIX APP_ID MAN_PAGES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_install.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}")
endif()

# Every file the install lays out, and nothing else (no test program, no benchmark).
set(expected
  bin/velmora
  bin/velmora-cli
  bin/velmora-tws-sim
  share/velmora/i18n/de.json
  share/velmora/i18n/en.json
  share/applications/${APP_ID}.desktop
  share/icons/hicolor/scalable/apps/${APP_ID}.svg
  share/metainfo/${APP_ID}.metainfo.xml
  share/doc/velmora/copyright
  share/doc/velmora/changelog.gz)
if(MAN_PAGES)
  foreach(program velmora velmora-cli velmora-tws-sim)
    list(APPEND expected share/man/man1/${program}.1.gz)
  endforeach()
endif()
file(GLOB_RECURSE found RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT expected)
list(SORT found)
if(NOT found STREQUAL expected)
  string(REPLACE ";" "\n  " e "${expected}")
  string(REPLACE ";" "\n  " f "${found}")
  message(FATAL_ERROR "installed files differ\nexpected:\n  ${e}\nfound:\n  ${f}")
endif()
if(NOT IS_DIRECTORY ${PREFIX}/share/velmora/ui/styles)
  message(FATAL_ERROR "the style folder share/velmora/ui/styles is missing")
endif()

# The entry starts a program that is there and names the icon that is there.
file(STRINGS ${PREFIX}/share/applications/${APP_ID}.desktop entry)
foreach(line IN ITEMS "Exec=velmora" "Icon=${APP_ID}" "Categories=Office;Finance;")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "the desktop entry lacks the line ${line}")
  endif()
endforeach()
foreach(key Name Comment)
  if(NOT entry MATCHES "(^|;)${key}\\[de\\]=[^;]")
    message(FATAL_ERROR "the desktop entry has no German ${key}")
  endif()
endforeach()

# The metadata's release is the version the installed program reports.
execute_process(COMMAND ${PREFIX}/bin/velmora-cli --version RESULT_VARIABLE rc OUTPUT_VARIABLE version)
string(REGEX MATCH "^velmora-cli ([^\n]+)" _ "${version}")
set(program_version ${CMAKE_MATCH_1})
file(READ ${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml metainfo)
if(NOT rc EQUAL 0 OR program_version STREQUAL ""
   OR NOT metainfo MATCHES "<release version=\"${program_version}\"")
  message(FATAL_ERROR "the installed velmora-cli says '${program_version}' (code ${rc}); "
                      "the metadata's release does not match")
endif()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${PREFIX}/share/applications/${APP_ID}.desktop
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # It exits 0 after hints and warnings too; any message is a fault worth fixing.
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate (${rc}):\n${out}")
  endif()
  message(STATUS "desktop-file-validate: the desktop entry is valid")
else()
  message(STATUS "desktop-file-validate not installed: desktop entry not validated")
endif()

find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  # validate-tree also checks that the metadata, the desktop entry and the icon agree.
  execute_process(COMMAND ${APPSTREAMCLI} validate-tree --no-net --strict --no-color ${PREFIX}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate-tree (${rc}):\n${out}")
  endif()
  message(STATUS "appstreamcli: ${out}")
else()
  message(STATUS "appstreamcli not installed: AppStream metadata not validated")
endif()
