# SPDX-FileCopyrightText: The Marrowtide developers
# SPDX-License-Identifier: MIT

# Checks what the platform's header names promise, from the includes of the tree's sources:
#   name_p.h         private to its platform folder: included from that folder only (and by
#                    the tests and fuzz targets, which look inside);
#   name_internal.h  shared by the platform's folders: included from the platform only, and
#                    itself including no private header (which would reach other folders
#                    through it);
# and that, of the components, only the form's own files (form*) include the form's header:
# the controls reach their form through ControlParent.
#
#   cmake -DSOURCE=tree -P check_includes.cmake

cmake_minimum_required(VERSION 3.25)
set(faults "")
file(GLOB_RECURSE sources RELATIVE ${SOURCE}
     ${SOURCE}/app/*.cpp ${SOURCE}/app/*.h ${SOURCE}/game/*.cpp ${SOURCE}/game/*.h
     ${SOURCE}/sound/*.cpp ${SOURCE}/sound/*.h ${SOURCE}/window/*.cpp ${SOURCE}/window/*.h
     ${SOURCE}/platform/*.cpp ${SOURCE}/platform/*.h)
list(LENGTH sources count)
foreach(source IN LISTS sources)
  file(STRINGS ${SOURCE}/${source} includes REGEX "^#include \"platform/")
  # The platform folder the source lies in; empty above the platform.
  set(folder "")
  if(source MATCHES "^platform/([^/]+)/")
    set(folder ${CMAKE_MATCH_1})
  endif()
  get_filename_component(name ${source} NAME)
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    string(REGEX REPLACE "^platform/([^/]+)/.*" "\\1" header_folder "${header}")
    if(header MATCHES "_p\\.h$" AND NOT header_folder STREQUAL folder)
      string(APPEND faults "${source} includes ${header}, private to platform/${header_folder}\n")
    elseif(header MATCHES "_p\\.h$" AND name MATCHES "_internal\\.h$")
      string(APPEND faults "${source}, shared, includes ${header}, private to its folder\n")
    elseif(header MATCHES "_internal\\.h$" AND folder STREQUAL "")
      string(APPEND faults "${source} includes ${header}, internal to the platform\n")
    elseif(header STREQUAL "platform/components/form.h" AND folder STREQUAL "components"
           AND NOT name MATCHES "^form")
      string(APPEND faults "${source} includes the form's header; a control has ControlParent\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "${faults}")
endif()
message(STATUS "${count} files: each private header used in its folder and not shared on, "
               "the internal ones in the platform, the form's header by the form alone")
