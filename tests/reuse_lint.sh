#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Marrowtide developers
# SPDX-License-Identifier: MIT

# Every file of the project says whose it is and under which licence (the REUSE rules):
# `reuse lint` on a copy of the project's files as project_files.sh lists them, so that no
# build folder, whatever its name, and nothing untracked in a checkout counts.
#
#   reuse_lint.sh <source dir>
set -euo pipefail
here="$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
bash "$here/project_files.sh" "$1" >"$scratch/files"
mkdir "$scratch/tree"
tar -C "$1" --null -T "$scratch/files" -cf - | tar -C "$scratch/tree" -xf -
# One process: its worker pool needs a writable /dev/shm, which a build chroot may not have.
reuse --no-multiprocessing --root "$scratch/tree" lint
