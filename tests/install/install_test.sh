#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Marrowtide developers
# SPDX-License-Identifier: MIT

# The installed tree: `cmake --install --strip` with prefix /usr into a scratch DESTDIR gives
# exactly the files in installed_files.txt, a stripped program beside its sound in
# lib/games/marrowtide/, a relative link in games/, a desktop entry and metainfo that the
# desktop's own validators accept, the icon at every size, and a manual page that man reads
# without a warning and that names the files as they lie (under /usr, and under /usr/local
# when installed there). Then the installed game, started through the link from another
# working directory on a private X server, opens its sound: the first window it shows is the
# game's own, not the error box, which it shows first when the sound beside it is missing
# (checked too, so the test tells the two apart).
#
#   install_test.sh <build dir> <source dir>
set -euo pipefail
# The manual page, the desktop entry and the changelog are UTF-8 text, read here whatever the
# caller's locale.
export LC_ALL=C.UTF-8
build="$1"
source="$2"

fail() {
  echo "install_test: $*" >&2
  exit 1
}

scratch="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

# Two installs of the one build at once, under two prefixes, as a package build and a staging
# install may run: neither may take the other's files (the manual page is made as it installs).
root="$scratch/root"
local_root="$scratch/local"
DESTDIR="$local_root" cmake --install "$build" --prefix /usr/local >"$scratch/install-local.log" &
local_install=$!
DESTDIR="$root" cmake --install "$build" --prefix /usr --strip >"$scratch/install.log" ||
  fail "cmake --install failed: $(cat "$scratch/install.log")"
wait "$local_install" ||
  fail "cmake --install --prefix /usr/local failed: $(cat "$scratch/install-local.log")"

# Exactly the expected files, nothing more.
diff -u "$source/tests/install/installed_files.txt" \
  <(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) ||
  fail "the installed files differ from installed_files.txt"

program_dir="$root/usr/lib/games/marrowtide"
link="$root/usr/games/marrowtide"
[[ -L "$link" ]] || fail "games/marrowtide is not a link"
[[ "$(readlink "$link")" == ../lib/games/marrowtide/marrowtide ]] ||
  fail "games/marrowtide points to $(readlink "$link"), not ../lib/games/marrowtide/marrowtide"
[[ -x "$link" && -f "$program_dir/marrowtide" ]] || fail "the link leads to no program"
cmp -s "$source/assets/gunshot.wav" "$program_dir/gunshot.wav" ||
  fail "lib/games/marrowtide/gunshot.wav is not assets/gunshot.wav"
# Stripped: no symbol table, no debugging sections, no compiler notes.
sections="$(readelf -SW "$program_dir/marrowtide")"
for section in .symtab .debug_info .comment; do
  [[ "$sections" != *" $section "* ]] || fail "the installed program keeps its $section section"
done

desktop="$root/usr/share/applications/marrowtide.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
for line in Exec=marrowtide Icon=marrowtide Name=Marrowtide Terminal=false \
  'Categories=Game;ActionGame;'; do
  grep -qxF "$line" "$desktop" || fail "the desktop entry lacks the line $line"
done
for key in 'Name\[ru\]' Comment 'Comment\[ru\]'; do
  grep -qE "^$key=." "$desktop" || fail "the desktop entry has no $key"
done

metainfo="$root/usr/share/metainfo/org.marrowtide.marrowtide.metainfo.xml"
grep -qF '<id>org.marrowtide.marrowtide</id>' "$metainfo" ||
  fail "the metainfo is not named after its id"
appstreamcli validate --pedantic --no-net "$metainfo" >"$scratch/appstream.log" 2>&1 ||
  fail "appstreamcli rejects the metainfo: $(cat "$scratch/appstream.log")"
for line in '<launchable type="desktop-id">marrowtide.desktop</launchable>' \
  '<project_license>MIT</project_license>' '<binary>marrowtide</binary>' \
  '<content_attribute id="violence-cartoon">mild</content_attribute>'; do
  grep -qF "$line" "$metainfo" || fail "the metainfo lacks $line"
done

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() {
  local b
  read -r -a b < <(od -An -tu1 -j16 -N8 "$1")
  local width=$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))
  local height=$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))
  echo "${width}x${height}"
}
icons="$root/usr/share/icons/hicolor"
for size in 16 22 24 32 48 64 128 256; do
  icon="$icons/${size}x$size/apps/marrowtide.png"
  [[ "$(png_size "$icon")" == "${size}x$size" ]] ||
    fail "the ${size}x$size icon is $(png_size "$icon")"
  cmp -s "$build/packaging/icons/${size}x$size/marrowtide.png" "$icon" ||
    fail "the ${size}x$size icon is not the one the build rendered"
done
cmp -s "$source/assets/marrowtide.svg" "$icons/scalable/apps/marrowtide.svg" ||
  fail "the scalable icon is not assets/marrowtide.svg"

# The manual page: section 6, compressed, read by man without a warning (as lintian reads it),
# with what a player looks for in it, and naming the files where they really lie.
page="$root/usr/share/man/man6/marrowtide.6.gz"
LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
  man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null 2>"$scratch/man.log" ||
  fail "man cannot read the manual page: $(cat "$scratch/man.log")"
[[ ! -s "$scratch/man.log" ]] || fail "man warns about the manual page: $(cat "$scratch/man.log")"
text="$(LC_ALL=C.UTF-8 MANWIDTH=200 man --nh --nj -l "$page" 2>/dev/null | col -b)"
for phrase in 'marrowtide - shooting gallery' 'HOW TO PLAY' FILES ENVIRONMENT DIAGNOSTICS \
  SDL_AUDIODRIVER QT_SCALE_FACTOR QT_QPA_PLATFORM 'No MCI device open.' \
  'Not enough timers available.' 'JPEG error #N.' Старт; do
  [[ "$text" == *"$phrase"* ]] || fail "the manual page does not say $phrase"
done
for path in /usr/lib/games/marrowtide/gunshot.wav /usr/lib/games/marrowtide/marrowtide \
  /usr/games/marrowtide; do
  [[ "$text" == *"$path"* ]] || fail "the manual page does not name $path"
  [[ -e "$root$path" ]] || fail "the manual page names $path, which is not installed"
done
# Installed under another prefix, the page names the files there.
local_text="$(MANWIDTH=200 man --nh --nj -l "$local_root/usr/local/share/man/man6/marrowtide.6.gz" \
  2>/dev/null | col -b)"
for path in /usr/local/lib/games/marrowtide/gunshot.wav /usr/local/lib/games/marrowtide/marrowtide \
  /usr/local/games/marrowtide; do
  [[ "$local_text" == *"$path"* ]] ||
    fail "installed under /usr/local, the manual page does not name $path"
done
[[ "$local_text" != *"/usr/lib/games/"* && "$local_text" != *"/usr/games/"* ]] ||
  fail "installed under /usr/local, the manual page still names files under /usr"

# A private X server on a display number of its own choosing.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [[ -s "$scratch/display" ]] && break
  kill -0 "${pids[0]}" 2>/dev/null || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
  sleep 0.1
done
[[ -s "$scratch/display" ]] || fail "Xvfb did not come up"
export DISPLAY=":$(head -n1 "$scratch/display")"

# Starts the installed game through the link from an unrelated folder and sets `size` to the
# size of the first window of the game that comes up.
mkdir "$scratch/elsewhere"
first_window_size() {
  (cd "$scratch/elsewhere" &&
    exec env QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy "$link" 2>>"$scratch/game.log") &
  local game=$!
  pids+=("$game")
  local window=""
  for _ in $(seq 200); do
    window="$(xdotool search --onlyvisible --classname marrowtide 2>/dev/null | head -n1)" || true
    [[ -n "$window" ]] && break
    kill -0 "$game" 2>/dev/null ||
      fail "the game ended before it showed a window: $(cat "$scratch/game.log")"
    sleep 0.1
  done
  [[ -n "$window" ]] || fail "the game showed no window"
  local WIDTH="" HEIGHT=""
  eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=[0-9]+$')"
  kill -0 "$game" 2>/dev/null || fail "the game ended: $(cat "$scratch/game.log")"
  kill "$game"
  wait "$game" 2>/dev/null || true
  size="${WIDTH}x${HEIGHT}"
}

first_window_size
[[ "$size" == 352x325 ]] ||
  fail "the first window is $size, not the 352x325 game window: $(cat "$scratch/game.log")"

# Without its sound the game's first window is the error box.
rm "$program_dir/gunshot.wav"
first_window_size
[[ "$size" != 352x325 ]] || fail "without its sound the game showed its own window first"

echo "install_test: passed"
