# SPDX-FileCopyrightText: The Marrowtide developers
# SPDX-License-Identifier: MIT

# Compiles, with each platform folder library's include path, a probe that includes one header
# of each folder, and checks that exactly the folder itself and those below it are found.
#
#   cmake -DCOMPILER=c++ -DINCLUDES=layer_includes.cmake -DWORK=dir -P check_layers.cmake

# Each folder and the folders it stands on, directly or not: the order of the platform.
set(below_ground "")
set(below_pictures ground)
set(below_properties pictures ground)
set(below_components properties pictures ground)
set(below_media components properties pictures ground)
set(below_accessibility components properties pictures ground)
set(below_loading media accessibility components properties pictures ground)
# A header of each folder that includes nothing from outside the platform.
set(header_ground ground/object.h)
set(header_pictures pictures/graphic.h)
set(header_properties properties/property_table.h)
set(header_components components/control.h)
set(header_media media/media_player.h)
set(header_accessibility accessibility/accessibility.h)
set(header_loading loading/form_reader.h)
set(layers ground pictures properties components media accessibility loading)

cmake_minimum_required(VERSION 3.25)
include(${INCLUDES})
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(faults "")
foreach(layer IN LISTS layers)
  set(flags "")
  foreach(dir IN LISTS INCLUDES_${layer})
    list(APPEND flags -I${dir})
  endforeach()
  foreach(probed IN LISTS layers)
    set(probe ${WORK}/${layer}_includes_${probed}.cpp)
    file(WRITE ${probe} "#include \"platform/${header_${probed}}\"\n")
    execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${flags} ${probe}
                    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(probed STREQUAL layer OR probed IN_LIST below_${layer})
      if(failed)
        string(APPEND faults "${layer} cannot include its own or a lower folder's "
                             "platform/${header_${probed}}:\n${output}\n")
      endif()
    elseif(NOT failed)
      string(APPEND faults "${layer} reaches platform/${header_${probed}}, which is not below it\n")
    elseif(NOT output MATCHES "platform/${header_${probed}}")
      string(APPEND faults "${layer} failed on platform/${header_${probed}} for another reason:\n"
                           "${output}\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "${faults}")
endif()
list(LENGTH layers count)
math(EXPR probes "${count} * ${count}")
message(STATUS "${probes} probes: each folder reaches itself and the folders below, no other")
