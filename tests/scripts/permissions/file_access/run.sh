#!/bin/bash
# The file-system pickers with the home folder a fresh one, so that its rules name folders of the run's own:
#   run.sh <kestrane> <application folder>
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
mkdir -p "$home/work/inner" "$home/other" "$home/.ssh"
for name in a b c; do echo "$name" > "$home/work/$name.txt"; done
echo notes > "$home/notes.txt"
ln -s "$home/.ssh" "$home/work/keys"
output=$(env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME="$home" KESTRANE_TEST_CONTROLS= "$1" "$2" 2>&1)
code=$?
echo "$output"
[ "$code" = 0 ] || { echo "run.sh: FAILED: exit code $code"; exit 1; }
