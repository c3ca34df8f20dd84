#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Marrowtide developers
# SPDX-License-Identifier: MIT

# Builds the tree as a Debian package build does, and checks that it gets through: the tree
# exported without .git (git archive of what is checked out, edits included). First configured
# with -DBUILD_TESTING=OFF, which then knows no test, benchmark or test library. Then packaged
# as a packager's first try would: a minimal debian/ folder written into the exported tree
# (debhelper 13, `dh $@ --buildsystem=cmake`, nothing overridden) and `dpkg-buildpackage -us -uc
# -b`, which configures, builds, runs the whole suite (debhelper's default test step) and
# packages, with no display, no session bus, no locale and no home, as a build daemon does:
# run as root, it builds as the user nobody with no network. lintian then finds no error and no
# warning in the package (but that the packager's first changelog entry closes no bug), and no
# override left over from upstream's own package.
#
#   distribution_build.sh <source dir> <work dir>   (the work dir is best kept outside the tree)
set -euo pipefail
source="$(readlink -f "$1")"
work="$2"

fail() {
  echo "distribution_build: $*" >&2
  exit 1
}

mkdir -p "$work"
work="$(readlink -f "$work")"
version="$(sed -nE 's/^project\(Marrowtide VERSION ([0-9.]+) .*/\1/p' "$source/CMakeLists.txt")"
[[ -n "$version" ]] || fail "no version in CMakeLists.txt"
tree="$work/marrowtide-$version"
rm -rf "$tree" "$work/debian"
mkdir "$tree"

# The export: a distribution starts from a tarball, without .git.
if [[ -e "$source/.git" ]]; then
  # The checked-out tree as a commit of its own, edits included; a fresh index is refreshed
  # first, or git takes every file for changed. The commit names no one in particular.
  git=(git -C "$source" -c safe.directory="$source" -c user.name=distribution_build
    -c user.email=distribution_build@localhost)
  "${git[@]}" update-index -q --refresh || true
  commit="$("${git[@]}" stash create)" || fail "git cannot record the checked-out tree"
  "${git[@]}" archive --format=tar "${commit:-HEAD}" | tar -C "$tree" -xf -
else
  bash "$source/tests/project_files.sh" "$source" >"$work/files"
  tar -C "$source" --null -T "$work/files" -cf - | tar -C "$tree" -xf -
fi
[[ ! -e "$tree/debian" ]] || fail "the tree holds a debian/ folder; packaging is kept downstream"
cd "$tree"

# Without the tests, configured as dh_auto_configure runs CMake (Debian's flags, the build type
# None, its install folders): nothing of them is looked for, and no target is a test's.
eval "$(dpkg-buildflags --export=sh)"
export CXXFLAGS="$CXXFLAGS $CPPFLAGS"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
tests_off="$work/tests-off"
cmake -S . -B "$tests_off" --log-level=WARNING -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_LIBDIR="lib/$multiarch" -DBUILD_TESTING=OFF ||
  fail "configuring with -DBUILD_TESTING=OFF failed"
grep -E '^(GTest|benchmark|Qt6Test)_DIR:' "$tests_off/CMakeCache.txt" &&
  fail "with -DBUILD_TESTING=OFF the test libraries are still looked for"
cmake --build "$tests_off" --target help >"$work/targets"
grep -E '_test$|^\.\.\. (replay_|startup_probe|proc_hider|marrowtide_(test|harness|heard|sound_server|game_screen|bench))' \
  "$work/targets" && fail "with -DBUILD_TESTING=OFF the build above still has test targets"
rm -rf "$tests_off"

# A packager's minimal debian/ folder. The build dependencies are the suite's, as
# tools/install-deps lists them; the maintainer is the packager's.
version="$version-1"
mkdir -p debian/source
echo '3.0 (quilt)' >debian/source/format
cat >debian/rules <<'END'
#!/usr/bin/make -f
%:
	dh $@ --buildsystem=cmake
END
chmod 0755 debian/rules
build_depends="$(bash "$source/tools/install-deps" --list test | grep -vxE 'build-essential|debhelper' |
  paste -sd, | sed 's/,/, /g')"
cat >debian/control <<END
Source: marrowtide
Section: games
Priority: optional
Maintainer: Marrowtide Packager <packager@example.org>
Build-Depends: debhelper-compat (= 13), $build_depends
Standards-Version: 4.6.2
Rules-Requires-Root: no

Package: marrowtide
Architecture: any
Depends: \${shlibs:Depends}, \${misc:Depends}, libsdl2-2.0-0
Recommends: qt6-wayland, fonts-liberation2, libpulse0
Description: shooting gallery in one small window
 Press Start and bandits pop up on the shelves of a fairground booth, one new
 target a tick; click one to shoot it down and score.
END
cat >debian/changelog <<END
marrowtide ($version) unstable; urgency=medium

  * Initial release.

 -- Marrowtide Packager <packager@example.org>  $(date -R)
END

# As a build daemon builds: the tests that need a display or a sound server start their own.
jobs="${MARROWTIDE_DISTRIBUTION_JOBS:-$(nproc)}"
as_builder=()
if ((EUID == 0)); then
  chown -R nobody:nogroup "$work"
  as_builder=(unshare --net setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR \
  -u LANG -u LANGUAGE -u LC_ALL -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS HOME=/nonexistent \
  DEB_BUILD_OPTIONS="parallel=$jobs" "${as_builder[@]}" dpkg-buildpackage -us -uc -b ||
  fail "dpkg-buildpackage failed"
deb="$work/marrowtide_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || fail "dpkg-buildpackage made no $(basename "$deb")"
dpkg-deb -c "$deb" | grep -q ' \./usr/share/lintian/' &&
  fail "the package carries lintian overrides: $(dpkg-deb -c "$deb" | grep ' \./usr/share/lintian/')"
lintian -EvIL +pedantic --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs \
  "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian reports errors or warnings: $(cat "$work/lintian.log")"
echo "distribution_build: passed"
