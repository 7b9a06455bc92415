#!/bin/bash
# Runs the application in fresh folders, then checks what it left: the running download's temporary file, no
# final file, and a network log that parses.
#   run.sh <kestrane> <application folder>
set -uo pipefail
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$data/out" "$data/state"
XDG_STATE_HOME="$data/state" DOWNLOADS_OUT="$data/out" "$1" --user-data-dir="$data/data" "$2" || exit 1
[ -f "$data/out/running.bin.partial" ] || { echo "downloads_teardown: FAILED: no temporary file kept"; exit 1; }
[ ! -e "$data/out/running.bin" ] || { echo "downloads_teardown: FAILED: a final file"; exit 1; }
python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$data/out/net.json" ||
  { echo "downloads_teardown: FAILED: the network log does not parse"; exit 1; }
echo "downloads_teardown: ok"
