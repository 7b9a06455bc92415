#!/bin/bash
# The application's checks, and the one log line (logging to standard error) its relative preload gives for its
# one page.
#   run.sh <kestrane> <application folder>
set -uo pipefail
kestrane=$1 app=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$kestrane" --enable-logging --user-data-dir="$work/data" "$app" 2> "$work/stderr"
code=$?
cat "$work/stderr" >&2
[ "$code" = 0 ] || { echo "run.sh: the application ended with $code"; exit 1; }
lines=$(grep -c 'rel\.js' "$work/stderr")
[ "$lines" = 1 ] || { echo "run.sh: $lines lines name rel.js"; exit 1; }
echo "run.sh: passed"
