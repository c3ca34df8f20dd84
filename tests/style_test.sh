#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Marrowtide developers
# SPDX-License-Identifier: MIT

# Every C++ file of the project (as project_files.sh lists them: never a build folder's) is in
# the style .clang-format gives: clang-format would change nothing. Lists the files it would
# change.
#
#   style_test.sh <source dir>
set -euo pipefail
here="$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")"
cd "$1"
listed="$(mktemp)"
trap 'rm -f "$listed"' EXIT
bash "$here/project_files.sh" . >"$listed"
mapfile -d '' -t project <"$listed"
files=()
for file in "${project[@]}"; do
  if [[ "$file" == *.cpp || "$file" == *.h ]]; then files+=("$file"); fi
done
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
