# Installation and packaging rules.
#
# The program and its sound share a folder of their own, since the program looks for
# "gunshot.wav" beside its real path; bin/ holds a relative link to it, so the installed tree
# can be moved or unpacked under any prefix. The desktop entry, the icons and the AppStream
# metainfo go to the usual places under share/.

include(GNUInstallDirs)

set(MARROWTIDE_INSTALL_DIR "lib/marrowtide" CACHE STRING
    "Folder, under the prefix, for the program and its sound")

install(TARGETS marrowtide RUNTIME DESTINATION ${MARROWTIDE_INSTALL_DIR})
install(FILES assets/gunshot.wav DESTINATION ${MARROWTIDE_INSTALL_DIR})

# The link is made here, relative, and installed as it is (installing keeps a link a link).
file(RELATIVE_PATH marrowtide_link_target "/${CMAKE_INSTALL_BINDIR}"
     "/${MARROWTIDE_INSTALL_DIR}/marrowtide")
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packaging/bin)
file(CREATE_LINK ${marrowtide_link_target} ${CMAKE_CURRENT_BINARY_DIR}/packaging/bin/marrowtide
     SYMBOLIC)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/bin/marrowtide
        DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES packaging/marrowtide.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/marrowtide.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: the 32x32 picture as drawn, and larger sizes enlarged from it at build time.
set(MARROWTIDE_ICON_SIZES 128 256)
add_executable(marrowtide_scale_icon packaging/scale_icon.cpp)
target_link_libraries(marrowtide_scale_icon PRIVATE Qt6::Gui)
install(FILES assets/icon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
        RENAME marrowtide.png)
set(marrowtide_icons)
foreach(size IN LISTS MARROWTIDE_ICON_SIZES)
  set(icon_dir ${CMAKE_CURRENT_BINARY_DIR}/packaging/icons/${size}x${size})
  set(icon ${icon_dir}/marrowtide.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
    COMMAND marrowtide_scale_icon ${CMAKE_CURRENT_SOURCE_DIR}/assets/icon.png ${size} ${icon}
    DEPENDS marrowtide_scale_icon assets/icon.png
    COMMENT "Enlarging the icon to ${size}x${size}"
    VERBATIM)
  list(APPEND marrowtide_icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(marrowtide_icons ALL DEPENDS ${marrowtide_icons})

# A Debian package of the installed tree: `cpack -G DEB` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marrowtide)
set(CPACK_PACKAGE_VENDOR "Marrowtide")
set(CPACK_PACKAGE_CONTACT "Marrowtide developers <marrowtide@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shooting gallery in one small window")
set(CPACK_PACKAGE_DESCRIPTION "\
Press Start and bandits pop up on the shelves of a fairground booth, one new target a
tick; click one to shoot it down and score. A slider sets the pace, from a tick a
second to a tick every half second. There are no levels, no misses and no end.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links to, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's Wayland platform for Wayland sessions; the sans-serif face the window's font falls to.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
