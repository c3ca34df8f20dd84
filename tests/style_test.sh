#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Marrowtide developers
# SPDX-License-Identifier: MIT

# Every C++ file of the tree is in the style .clang-format gives: clang-format would change
# nothing. Lists the files it would change.
#
#   style_test.sh <source dir>
set -euo pipefail
cd "$1"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
((${#files[@]} > 0)) || { echo "style_test: no C++ files found in $1" >&2; exit 1; }
unformatted=()
for file in "${files[@]}"; do
  clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done
if ((${#unformatted[@]} > 0)); then
  echo "style_test: not in the tree's style (run clang-format -i on them):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "style_test: ${#files[@]} files in style"
