# SPDX-FileCopyrightText: The Marrowtide developers
# SPDX-License-Identifier: MIT

# The release notes in NEWS, as the package's changelog and the AppStream releases.
#
# NEWS lists releases newest first, each a heading "Marrowtide <version> (<yyyy-mm-dd>)"
# followed by items "  * text", continued on lines indented by four spaces: the layout of a
# Debian changelog entry, so the items go into the changelog as they are written.

# Writes the Debian changelog made from `news` to `changelog`, signed by `maintainer`, and
# sets `releases_var` to the matching AppStream <release> elements, MARROWTIDE_RELEASE_DATE
# to the newest release's date and MARROWTIDE_RELEASE_YEARS to the years of the first and the
# newest ("2026" or "2026-2028"). Fails when the newest release is not the project's version.
function(marrowtide_release_notes news changelog maintainer releases_var)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${news})
  file(READ ${news} text)
  # CMake lists are separated by semicolons, so a line holding one would be cut in two.
  if(text MATCHES ";")
    message(FATAL_ERROR "${news}: semicolons cannot be read there; use a comma or a full stop")
  endif()
  file(STRINGS ${news} lines)

  set(versions)
  foreach(line IN LISTS lines)
    if(line MATCHES "^Marrowtide ([0-9.]+) \\(([0-9]+-[0-9]+-[0-9]+)\\)$")
      set(version ${CMAKE_MATCH_1})
      list(APPEND versions ${version})
      set(date_${version} ${CMAKE_MATCH_2})
    elseif(version AND line MATCHES "^  \\* (.+)$")
      list(APPEND lines_${version} "${line}")
      list(APPEND items_${version} "${CMAKE_MATCH_1}")
    elseif(items_${version} AND line MATCHES "^    (.+)$")
      list(APPEND lines_${version} "${line}")
      list(POP_BACK items_${version} item)
      list(APPEND items_${version} "${item} ${CMAKE_MATCH_1}")
    elseif(NOT line STREQUAL "")
      message(FATAL_ERROR "${news}: cannot read the line \"${line}\"")
    endif()
  endforeach()

  list(GET versions 0 newest)
  if(NOT newest STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR
      "${news}: the newest release is ${newest}, but the project is ${PROJECT_VERSION}")
  endif()

  set(entries "")
  set(releases "")
  foreach(version IN LISTS versions)
    # A Debian changelog dates each entry as RFC 5322 does; noon keeps the day in every zone.
    execute_process(COMMAND date -u -R -d "${date_${version}} 12:00"
                    OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    list(JOIN lines_${version} "\n" body)
    string(APPEND entries "marrowtide (${version}) unstable; urgency=medium\n\n${body}\n\n"
                          " -- ${maintainer}  ${stamp}\n\n")

    string(APPEND releases "    <release version=\"${version}\" date=\"${date_${version}}\">\n"
                           "      <description>\n        <ul>\n")
    foreach(item IN LISTS items_${version})
      string(REPLACE "&" "&amp;" item "${item}")
      string(REPLACE "<" "&lt;" item "${item}")
      string(REPLACE ">" "&gt;" item "${item}")
      string(APPEND releases "          <li>${item}</li>\n")
    endforeach()
    string(APPEND releases "        </ul>\n      </description>\n    </release>\n")
  endforeach()
  string(STRIP "${entries}" entries)
  file(WRITE ${changelog} "${entries}\n")
  set(${releases_var} "${releases}" PARENT_SCOPE)
  set(MARROWTIDE_RELEASE_DATE ${date_${newest}} PARENT_SCOPE)
  list(GET versions -1 first)
  string(SUBSTRING ${date_${first}} 0 4 first_year)
  string(SUBSTRING ${date_${newest}} 0 4 newest_year)
  if(first_year STREQUAL newest_year)
    set(MARROWTIDE_RELEASE_YEARS ${newest_year} PARENT_SCOPE)
  else()
    set(MARROWTIDE_RELEASE_YEARS ${first_year}-${newest_year} PARENT_SCOPE)
  endif()
endfunction()
