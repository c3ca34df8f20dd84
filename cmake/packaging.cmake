# SPDX-FileCopyrightText: The Marrowtide developers
# SPDX-License-Identifier: MIT

# Installation and packaging rules, in the layout Debian gives games.
#
# The program and its sound share a folder of their own, lib/games/marrowtide/, since the
# program looks for "gunshot.wav" beside its real path; games/ holds a relative link to it, so
# the installed tree can be moved or unpacked under any prefix. The desktop entry, the icons,
# the AppStream metainfo, the manual page and the documents go to the usual places under
# share/.

include(GNUInstallDirs)
include(cmake/news.cmake)

set(MARROWTIDE_PROGRAM_DIR "lib/games/marrowtide" CACHE STRING
    "Folder, under the prefix, for the program and its sound")
set(MARROWTIDE_LINK_DIR "games" CACHE STRING
    "Folder, under the prefix, for the link the game is started by (one on the PATH)")
set(marrowtide_placeholder_maintainer "Marrowtide developers <marrowtide@localhost>")
set(MARROWTIDE_MAINTAINER "${marrowtide_placeholder_maintainer}" CACHE STRING
    "The package's maintainer, as \"Name <address>\"")
set(marrowtide_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/marrowtide)
set(marrowtide_packaging ${CMAKE_CURRENT_BINARY_DIR}/packaging)

install(TARGETS marrowtide RUNTIME DESTINATION ${MARROWTIDE_PROGRAM_DIR})
# Stripping keeps the compiler's notes in .comment; a stripped program has no use for them.
install(CODE "set(marrowtide_program \"${MARROWTIDE_PROGRAM_DIR}/marrowtide\")
              set(marrowtide_strip \"${CMAKE_STRIP}\")")
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(
      COMMAND "${marrowtide_strip}" --remove-section=.comment --remove-section=.note
              "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${marrowtide_program}"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
]])
install(FILES assets/gunshot.wav DESTINATION ${MARROWTIDE_PROGRAM_DIR})

# The link is made here, relative, and installed as it is (installing keeps a link a link).
file(RELATIVE_PATH marrowtide_link_target "/${MARROWTIDE_LINK_DIR}"
     "/${MARROWTIDE_PROGRAM_DIR}/marrowtide")
file(MAKE_DIRECTORY ${marrowtide_packaging}/link)
file(CREATE_LINK ${marrowtide_link_target} ${marrowtide_packaging}/link/marrowtide SYMBOLIC)
install(FILES ${marrowtide_packaging}/link/marrowtide DESTINATION ${MARROWTIDE_LINK_DIR})

# marrowtide_gzip(SOURCE NAME) compresses SOURCE at build time, as documents and manual pages
# are installed: most compression, no name or time stamp inside (so every build is the same).
# The result is ${marrowtide_packaging}/gzip/NAME.gz.
set(marrowtide_compressed)
function(marrowtide_gzip source name)
  set(copy ${marrowtide_packaging}/gzip/${name})
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND gzip -9nf ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  list(APPEND marrowtide_compressed ${copy}.gz)
  set(marrowtide_compressed ${marrowtide_compressed} PARENT_SCOPE)
endfunction()

# The changelog and the AppStream releases, both from NEWS.
marrowtide_release_notes(${CMAKE_CURRENT_SOURCE_DIR}/NEWS ${marrowtide_packaging}/changelog
                         "${MARROWTIDE_MAINTAINER}" MARROWTIDE_RELEASES)
marrowtide_gzip(${marrowtide_packaging}/changelog changelog)
install(FILES ${marrowtide_packaging}/gzip/changelog.gz DESTINATION ${marrowtide_doc_dir})

# The manual page, in section 6 (games). It names the files where they lie, under the prefix
# the install is given (`cmake --install --prefix`, or the package's /usr), so it is made as it
# is installed, and compressed as marrowtide_gzip does. Each install makes it in a folder of its
# own, so that two installs of one build (a package and a staging folder, say) cannot meet.
install(CODE "set(marrowtide_man_source \"${CMAKE_CURRENT_SOURCE_DIR}/packaging/marrowtide.6.in\")
              set(marrowtide_man_folder \"${marrowtide_packaging}/installed\")
              set(marrowtide_man_dir \"${CMAKE_INSTALL_MANDIR}/man6\")
              set(MARROWTIDE_RELEASE_DATE \"${MARROWTIDE_RELEASE_DATE}\")
              set(PROJECT_VERSION \"${PROJECT_VERSION}\")
              set(MARROWTIDE_PROGRAM_DIR \"${MARROWTIDE_PROGRAM_DIR}\")
              set(MARROWTIDE_LINK_DIR \"${MARROWTIDE_LINK_DIR}\")")
install(CODE [[
  string(RANDOM LENGTH 12 marrowtide_install_id)
  set(marrowtide_man_page "${marrowtide_man_folder}/${marrowtide_install_id}/marrowtide.6")
  configure_file("${marrowtide_man_source}" "${marrowtide_man_page}" @ONLY)
  execute_process(COMMAND gzip -9nf "${marrowtide_man_page}" COMMAND_ERROR_IS_FATAL ANY)
  file(INSTALL "${marrowtide_man_page}.gz" DESTINATION "${CMAKE_INSTALL_PREFIX}/${marrowtide_man_dir}"
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(REMOVE_RECURSE "${marrowtide_man_folder}/${marrowtide_install_id}")
]])

# The machine-readable copyright file, dated by the releases; Debian calls the MIT licence
# Expat.
file(READ LICENSE marrowtide_license)
string(FIND "${marrowtide_license}" "Permission is hereby granted" marrowtide_permission)
string(SUBSTRING "${marrowtide_license}" ${marrowtide_permission} -1 marrowtide_license)
string(STRIP "${marrowtide_license}" marrowtide_license)
string(REPLACE "\n\n" "\n.\n" marrowtide_license "${marrowtide_license}")
string(REPLACE "\n" "\n " marrowtide_license "${marrowtide_license}")
file(WRITE ${marrowtide_packaging}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Marrowtide

Files: *
Copyright: ${MARROWTIDE_RELEASE_YEARS} The Marrowtide developers
License: Expat

License: Expat
 ${marrowtide_license}
")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
install(FILES ${marrowtide_packaging}/copyright DESTINATION ${marrowtide_doc_dir})

install(FILES packaging/marrowtide.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(packaging/org.marrowtide.marrowtide.metainfo.xml.in
               ${marrowtide_packaging}/org.marrowtide.marrowtide.metainfo.xml @ONLY)
install(FILES ${marrowtide_packaging}/org.marrowtide.marrowtide.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: the vector picture, and a PNG rendered from it at each size the desktop asks for.
set(MARROWTIDE_ICON_SIZES 16 22 24 32 48 64 128 256)
set(marrowtide_icon_svg ${CMAKE_CURRENT_SOURCE_DIR}/assets/marrowtide.svg)
find_package(Qt6 REQUIRED COMPONENTS Svg)
add_executable(marrowtide_render_icon packaging/render_icon.cpp)
target_link_libraries(marrowtide_render_icon PRIVATE Qt6::Gui Qt6::Svg)
install(FILES ${marrowtide_icon_svg}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
set(marrowtide_icons)
foreach(size IN LISTS MARROWTIDE_ICON_SIZES)
  set(icon_dir ${marrowtide_packaging}/icons/${size}x${size})
  set(icon ${icon_dir}/marrowtide.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
    COMMAND marrowtide_render_icon ${marrowtide_icon_svg} ${size} ${icon}
    DEPENDS marrowtide_render_icon ${marrowtide_icon_svg}
    COMMENT "Rendering the icon at ${size}x${size}"
    VERBATIM)
  list(APPEND marrowtide_icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(marrowtide_package_files ALL
                  DEPENDS ${marrowtide_icons} ${marrowtide_compressed})

# A Debian package of the installed tree: `cpack -G DEB` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marrowtide)
set(CPACK_PACKAGE_VENDOR "Marrowtide")
set(CPACK_PACKAGE_CONTACT "${MARROWTIDE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shooting gallery in one small window")
set(CPACK_PACKAGE_DESCRIPTION "\
Press Start and bandits pop up on the shelves of a fairground booth, one new
target a tick; click one to shoot it down and score. A slider sets the pace,
from a tick a second to a tick every half second. There are no levels, no
misses and no end.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links to, as dpkg-shlibdeps finds them, after those it loads when
# a way to sound is tried, which dpkg-shlibdeps cannot see: SDL2 for the sound without a server,
# a driver SDL_AUDIODRIVER names and the compressed WAV formats (2.0.12 gives the stream's
# application name); libpulse for a PulseAudio server.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0 (>= 2.0.12)")
# Qt's Wayland platform for Wayland sessions; the sans-serif face the window's font falls to;
# libpulse, above.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, fonts-liberation2, libpulse0 (>= 0.99.1)")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Until the project has a mail address, its package names a placeholder, and says so to
# lintian; a packager's own address needs no excuse.
if(MARROWTIDE_MAINTAINER STREQUAL marrowtide_placeholder_maintainer)
  set(CPACK_MARROWTIDE_LINTIAN_OVERRIDES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/lintian-overrides)
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/placeholder_override.cmake)
endif()
include(CPack)
