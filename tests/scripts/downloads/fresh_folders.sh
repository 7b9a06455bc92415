#!/bin/bash
# Runs an application with user-data, state and output folders of its own, removed afterwards; the output folder
# is the environment's DOWNLOADS_OUT.
#   fresh_folders.sh <kestrane> <application folder>
set -uo pipefail
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$data/out" "$data/state"
XDG_STATE_HOME="$data/state" DOWNLOADS_OUT="$data/out" "$1" --user-data-dir="$data/data" "$2"
