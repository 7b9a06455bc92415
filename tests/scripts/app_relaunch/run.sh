#!/bin/bash
# The relaunched command runs once the relaunching process has ended, not before.
#   run.sh <kestrane> <application folder>
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mark=$work/relaunched
output=$(RELAUNCH_MARK=$mark "$1" "$2" 2>&1)
code=$?
[ "$code" = 0 ] || { echo "run.sh: FAILED: exit code $code: $output"; exit 1; }
for _ in $(seq 1 300); do
  [ -s "$mark" ] && break
  sleep 0.1
done
[ "$(cat "$mark" 2> /dev/null)" = ok ] || { echo "run.sh: FAILED: the relaunched command never ran: $output"; exit 1; }
echo "run.sh: passed"
