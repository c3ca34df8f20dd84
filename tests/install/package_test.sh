#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Marrowtide developers
# SPDX-License-Identifier: MIT

# The Debian package: `cpack -G DEB` on the build folder (written to a scratch folder) gives
# marrowtide_<version>_<arch>.deb holding exactly the installed files with their modes and the
# relative link, with the lintian override for the placeholder maintainer beside them, and a
# control file with the libraries dpkg-shlibdeps found and those the program loads itself,
# the recommended packages and the section; the program does not link libpulse or SDL2. lintian finds no error and no warning in it (pedantic and experimental tags shown,
# overrides only from packaging/lintian-overrides), hardening-check passes on its program, its
# copyright file is machine-readable and its changelog and AppStream releases agree with each
# other and with the version.
#
#   package_test.sh <build dir> <source dir> <version>
set -euo pipefail
# The manual page, the desktop entry and the changelog are UTF-8 text, read here whatever the
# caller's locale.
export LC_ALL=C.UTF-8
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

# Exactly the installed files, under /usr, and the lintian override for the placeholder
# maintainer the build names.
dpkg-deb -c "$deb" >"$scratch/contents"
override=usr/share/lintian/overrides/marrowtide
diff -u <(LC_ALL=C sort "$source/tests/install/installed_files.txt" - <<<"$override") \
  <(awk '$1 !~ /^d/ { print $6 }' "$scratch/contents" | sed 's|^\./||' | LC_ALL=C sort) ||
  fail "the package's files differ from installed_files.txt"
mode_of() { awk -v path="./$1" '$6 == path { print $1 }' "$scratch/contents"; }
[[ "$(mode_of usr/lib/games/marrowtide/marrowtide)" == -rwxr-xr-x ]] ||
  fail "the program is not 0755"
[[ "$(mode_of usr/share/applications/marrowtide.desktop)" == -rw-r--r-- ]] ||
  fail "the desktop entry is not 0644"
grep -qE ' \./usr/games/marrowtide -> \.\./lib/games/marrowtide/marrowtide$' "$scratch/contents" ||
  fail "usr/games/marrowtide is not the relative link: $(grep usr/games/ "$scratch/contents")"

field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == marrowtide ]] || fail "Package is $(field Package)"
[[ "$(field Version)" == "$version" ]] || fail "Version is $(field Version)"
[[ "$(field Section)" == games ]] || fail "Section is $(field Section)"
[[ -n "$(field Maintainer)" ]] || fail "no Maintainer"
[[ -n "$(field Description)" ]] || fail "no Description"
[[ "$(field Recommends)" == "qt6-wayland, fonts-liberation2, libpulse0 (>= 0.99.1)" ]] ||
  fail "Recommends is '$(field Recommends)'"
# Depends as dpkg-shlibdeps computes it from the program's libraries, with versions, and SDL2,
# which the program loads itself.
depends="$(field Depends)"
[[ ", $depends," == *", libsdl2-2.0-0 (>= 2.0.12),"* ]] ||
  fail "Depends lacks libsdl2-2.0-0 (>= 2.0.12): $depends"
for library in libqt6widgets6 libqt6gui6 libqt6core6 libpipewire-0.3-0 libjpeg62-turbo libc6; do
  [[ ", $depends," == *", $library (>= "* ]] ||
    fail "Depends lacks a versioned $library: $depends"
done

# The description's lines fit lintian's 80 columns.
long="$(field Description | awk 'length > 80')"
[[ -z "$long" ]] || fail "Description lines longer than 80 columns: $long"

# lintian as a distribution runs it, with every severity shown; errors and warnings fail, and
# what is left is shown.
lintian -EvIL +pedantic --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 ||
  fail "lintian reports errors or warnings: $(cat "$scratch/lintian.log")"
grep -E '^[IPX]: ' "$scratch/lintian.log" >&2 || true

unpacked="$scratch/unpacked"
dpkg-deb -x "$deb" "$unpacked"
program="$unpacked/usr/lib/games/marrowtide/marrowtide"
# libpulse and SDL2 are loaded only when their way to sound is tried, never at start.
needed="$(readelf -d "$program" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p')"
[[ -n "$needed" ]] || fail "readelf shows no NEEDED library of the program"
! grep -E '^lib(pulse|SDL2)' <<<"$needed" >/dev/null ||
  fail "the program still links: $(grep -E '^lib(pulse|SDL2)' <<<"$needed" | paste -sd ' ')"
# Debian 12's own start-up objects (crt1.o, crti.o) carry no control-flow protection mark, so
# no program linked there gets one, however it is compiled: hardening-check is told so, and
# the program's own code is checked for the indirect-branch landing pads that
# -fcf-protection puts at every function (an unprotected build has two, from the compiler's
# start-up code).
hardening-check --nocfprotection "$program" >"$scratch/hardening.log" 2>&1 ||
  fail "hardening-check fails: $(cat "$scratch/hardening.log")"
pads="$(objdump -d --no-show-raw-insn "$program" | grep -c endbr64 || true)"
((pads > 100)) ||
  fail "the program has only $pads endbr64 landing pads: not built with -fcf-protection"

doc="$unpacked/usr/share/doc/marrowtide"
head -n1 "$doc/copyright" |
  grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -qE '^Copyright: [0-9]{4}(-[0-9]{4})? The Marrowtide developers$' "$doc/copyright" ||
  fail "the copyright file does not name The Marrowtide developers"
grep -qxF 'License: Expat' "$doc/copyright" || fail "the copyright file does not give the licence"
[[ -f "$unpacked/usr/share/man/man6/marrowtide.6.gz" ]] || fail "no manual page in section 6"

# Each changelog entry as "<version> <yyyy-mm-dd>", newest first, and each AppStream release.
zcat "$doc/changelog.gz" >"$scratch/changelog"
[[ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" == "$version" ]] ||
  fail "the newest changelog entry is not $version: $(head -n1 "$scratch/changelog")"
releases_in_changelog="$(
  sed -nE 's/^marrowtide \(([^)]+)\) .*/\1/p' "$scratch/changelog" >"$scratch/versions"
  sed -nE 's/^ -- .*>  (.+)$/\1/p' "$scratch/changelog" | while read -r stamp; do
    date -u -d "$stamp" +%F
  done | paste -d ' ' "$scratch/versions" -
)"
releases_in_metainfo="$(sed -nE 's|.*<release version="([^"]+)" date="([^"]+)".*|\1 \2|p' \
  "$unpacked/usr/share/metainfo/org.marrowtide.marrowtide.metainfo.xml")"
[[ -n "$releases_in_metainfo" && "$releases_in_metainfo" == "$releases_in_changelog" ]] ||
  fail "the AppStream releases ($releases_in_metainfo) differ from the changelog's" \
    "($releases_in_changelog)"

echo "package_test: passed"
