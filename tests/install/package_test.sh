#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` on the build folder (written to a scratch folder) gives
# marrowtide_<version>_<arch>.deb holding exactly the installed files with their modes and the
# relative link, and a control file with the libraries dpkg-shlibdeps found, the recommended
# packages and the section.
#
#   package_test.sh <build dir> <source dir> <version>
set -euo pipefail
build="$1"
source="$2"
version="$3"

fail() {
  echo "package_test: $*" >&2
  exit 1
}

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch") >"$scratch/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$scratch/cpack.log")"
deb="$scratch/marrowtide_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || fail "no $(basename "$deb"); cpack made: $(cd "$scratch" && echo *.deb)"

# Exactly the installed files, under /usr.
dpkg-deb -c "$deb" >"$scratch/contents"
diff -u "$source/tests/install/installed_files.txt" \
  <(awk '$1 !~ /^d/ { print $6 }' "$scratch/contents" | sed 's|^\./||' | LC_ALL=C sort) ||
  fail "the package's files differ from installed_files.txt"
mode_of() { awk -v path="./$1" '$6 == path { print $1 }' "$scratch/contents"; }
[[ "$(mode_of usr/lib/marrowtide/marrowtide)" == -rwxr-xr-x ]] || fail "the program is not 0755"
[[ "$(mode_of usr/share/applications/marrowtide.desktop)" == -rw-r--r-- ]] ||
  fail "the desktop entry is not 0644"
grep -qE ' \./usr/bin/marrowtide -> \.\./lib/marrowtide/marrowtide$' "$scratch/contents" ||
  fail "usr/bin/marrowtide is not the relative link: $(grep usr/bin/ "$scratch/contents")"

field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == marrowtide ]] || fail "Package is $(field Package)"
[[ "$(field Version)" == "$version" ]] || fail "Version is $(field Version)"
[[ "$(field Section)" == games ]] || fail "Section is $(field Section)"
[[ -n "$(field Maintainer)" ]] || fail "no Maintainer"
[[ -n "$(field Description)" ]] || fail "no Description"
[[ "$(field Recommends)" == "qt6-wayland, fonts-liberation2" ]] ||
  fail "Recommends is '$(field Recommends)'"
# Depends as dpkg-shlibdeps computes it from the program's libraries, with versions.
depends="$(field Depends)"
for library in libqt6widgets6 libqt6gui6 libqt6core6 libsdl2-2.0-0 libjpeg62-turbo libc6; do
  [[ ", $depends," == *", $library (>= "* ]] ||
    fail "Depends lacks a versioned $library: $depends"
done

echo "package_test: passed"
