# SPDX-FileCopyrightText: The Marrowtide developers
# SPDX-License-Identifier: MIT

# Run by CPack on the tree it has staged, before it packs it (CPACK_PRE_BUILD_SCRIPTS), when the
# package names the placeholder maintainer: adds the lintian override that says so. Only that
# package carries it; an installed tree, which a distribution packages under its own
# maintainer, never does.
set(override_dir
    "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides")
file(MAKE_DIRECTORY "${override_dir}")
file(READ "${CPACK_MARROWTIDE_LINTIAN_OVERRIDES}" overrides)
file(WRITE "${override_dir}/marrowtide" "${overrides}")
file(CHMOD "${override_dir}/marrowtide" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
