#!/usr/bin/env bash
# Runs a command with what a Unix file system can put at a results file's name and Wine shows
# to Windows programs: a FIFO, a link to /dev/zero, links in a loop, a link to a FIFO. Each is
# Résultats.txt in a folder of its own (fifo, zero, loop, fifo_link) under the folder that
# BATTUES_UNIX_OBSTACLES names as a Windows path; all is removed afterwards.
set -uo pipefail
root=$(mktemp -d "${TMPDIR:-/tmp}/battues-obstacles.XXXXXX") || exit 1
trap 'rm -rf "$root"' EXIT
name=$'R\xc3\xa9sultats.txt'
mkdir "$root/fifo" "$root/zero" "$root/loop" "$root/fifo_link" || exit 1
mkfifo "$root/fifo/$name" || exit 1
ln -s /dev/zero "$root/zero/$name" || exit 1
ln -s other "$root/loop/$name" && ln -s "$name" "$root/loop/other" || exit 1
mkfifo "$root/fifo_link/pipe" && ln -s pipe "$root/fifo_link/$name" || exit 1
export BATTUES_UNIX_OBSTACLES="Z:${root//\//\\}"
"$@"
