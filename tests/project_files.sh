#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Marrowtide developers
# SPDX-License-Identifier: MIT

# Lists the project's own files, each relative to the source folder and ended by a NUL: in a
# git checkout (.git a folder, or a file in a worktree) the tracked files that are there; in a
# tree without .git (an exported tarball) every file outside the build folders, which are told
# by their CMakeCache.txt, whatever they are called. A debian/ folder at the top is never the
# project's: upstream keeps none, and a packager's, with what debhelper writes into it, is theirs.
#
#   project_files.sh <source dir>
set -euo pipefail
cd "$1"
if [[ -e .git ]]; then
  # Only listing: a checkout that another user owns is fine to read.
  tracked="$(mktemp)"
  trap 'rm -f "$tracked"' EXIT
  git -c safe.directory="$PWD" ls-files -z >"$tracked" ||
    { echo "project_files: git cannot list the files of $1" >&2; exit 1; }
  while IFS= read -r -d '' file; do
    [[ "$file" != debian/* ]] || continue
    if [[ -e "$file" || -L "$file" ]]; then printf '%s\0' "$file"; fi
  done <"$tracked"
else
  find . -mindepth 1 \( -path ./debian -o -type d -exec test -e '{}/CMakeCache.txt' ';' \) -prune \
    -o ! -type d -printf '%P\0'
fi
