#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Marrowtide developers
# SPDX-License-Identifier: MIT

# Builds the tree as a Debian package build does, and checks that it gets through: the tree
# exported without .git (git archive of what is checked out, edits included), configured as
# debhelper configures CMake, with Debian's build flags, in obj-<multiarch>/ inside it; the
# tests labelled standalone built and run there, with no display, no session bus, no locale
# and no home, as in a build chroot. Then the same folder configured with -DBUILD_TESTING=OFF
# (which then knows no test, benchmark or test library), built, installed into a DESTDIR,
# packaged under a packager's name and checked by lintian: no errors, no warnings, and no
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

# As dh_auto_configure runs CMake: Debian's flags (the preprocessor's go to the compiler), the
# build type None, and its install folders.
eval "$(dpkg-buildflags --export=sh)"
export CXXFLAGS="$CXXFLAGS $CPPFLAGS"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
obj="obj-$multiarch"
configure() {
  cmake -S . -B "$obj" --log-level=WARNING -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_INSTALL_SYSCONFDIR=/etc -DCMAKE_INSTALL_LOCALSTATEDIR=/var \
    -DCMAKE_EXPORT_NO_PACKAGE_REGISTRY=ON -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
    -DFETCHCONTENT_FULLY_DISCONNECTED=ON -DCMAKE_INSTALL_RUNSTATEDIR=/run \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DCMAKE_INSTALL_LIBDIR="lib/$multiarch" \
    -DMARROWTIDE_MAINTAINER="Marrowtide Packager <packager@example.org>" "$@"
}
jobs="${MARROWTIDE_DISTRIBUTION_JOBS:-$(nproc)}"

# Without the tests first: nothing of them is configured, and what is built is the product.
configure -DBUILD_TESTING=OFF || fail "configuring with -DBUILD_TESTING=OFF failed"
grep -E '^(GTest|benchmark|Qt6Test)_DIR:' "$obj/CMakeCache.txt" &&
  fail "with -DBUILD_TESTING=OFF the test libraries are still looked for"
cmake --build "$obj" --target help >"$work/targets"
grep -E '_test$|^\.\.\. (replay_|startup_probe|proc_hider|marrowtide_(test|harness|heard|sound_server|game_screen|bench))' \
  "$work/targets" && fail "with -DBUILD_TESTING=OFF the build above still has test targets"
cmake --build "$obj" -j"$jobs" || fail "the build with -DBUILD_TESTING=OFF failed"
# dh_auto_install, then dh_strip's part (the install's own --strip does the same). The
# packaging lies beside the tree, so that the tests below see the tree as it was exported.
package="$work/debian/marrowtide"
DESTDIR="$package" cmake --install "$obj" --strip >"$work/install.log" ||
  fail "installing failed: $(cat "$work/install.log")"
[[ ! -e "$package/usr/share/lintian" ]] ||
  fail "the installed tree carries lintian overrides: $(find "$package/usr/share/lintian")"

# A package of that tree, as dpkg-gencontrol and dpkg-deb would make it.
mkdir "$package/DEBIAN"
cat >"$work/debian/control" <<'END'
Source: marrowtide
Maintainer: Marrowtide Packager <packager@example.org>

Package: marrowtide
Architecture: any
END
depends="$(cd "$work" && dpkg-shlibdeps -O "$package/usr/lib/games/marrowtide/marrowtide" \
  2>"$work/shlibdeps.log" | sed -n 's/^shlibs:Depends=//p')"
[[ -n "$depends" ]] || fail "dpkg-shlibdeps found no libraries: $(cat "$work/shlibdeps.log")"
(cd "$package" && find usr -type f -exec md5sum {} + | LC_ALL=C sort -k2) >"$package/DEBIAN/md5sums"
cat >"$package/DEBIAN/control" <<END
Package: marrowtide
Version: $version
Architecture: $(dpkg --print-architecture)
Maintainer: Marrowtide Packager <packager@example.org>
Installed-Size: $(du -sk --exclude=DEBIAN "$package" | cut -f1)
Depends: $depends
Recommends: qt6-wayland, fonts-liberation2
Section: games
Priority: optional
Description: shooting gallery in one small window
 Press Start and bandits pop up on the shelves of a fairground booth, one new
 target a tick; click one to shoot it down and score.
END
chmod 0644 "$package/DEBIAN/control" "$package/DEBIAN/md5sums"
dpkg-deb --root-owner-group -Zxz --build "$package" "$work/marrowtide.deb" >/dev/null ||
  fail "dpkg-deb cannot build the package"
lintian -EvIL +pedantic --fail-on error,warning "$work/marrowtide.deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian reports errors or warnings: $(cat "$work/lintian.log")"

# With the tests: only what the standalone ones run is built, and they run as in a chroot.
configure -DBUILD_TESTING=ON || fail "configuring with the tests failed"
cmake --build "$obj" -j"$jobs" --target marrowtide_standalone_tests ||
  fail "building the tests failed"
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR \
  -u LANG -u LANGUAGE -u LC_ALL HOME=/nonexistent \
  ctest --test-dir "$obj" -L standalone --output-on-failure -j"$jobs" ||
  fail "the standalone tests fail in the distribution's build"
echo "distribution_build: passed"
