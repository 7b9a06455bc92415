#!/bin/bash
# The end of the profiles: every profile's downloads stopped in key order, then the utility processes, then
# the sessions, newest first, then the profiles in key order with the default one last (also when it was made
# first, and when the script never asked for it).
#   run.sh <kestrane> <application folder>
set -uo pipefail
kestrane=$1 app=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# <partitions> <expected journal, one step per line>
expect_journal() {
  rm -f "$work/journal"
  SESSIONS_SHUTDOWN_PARTITIONS=$1 SESSIONS_SHUTDOWN_JOURNAL=$work/journal KESTRANE_TEST_CONTROLS= \
    "$kestrane" --user-data-dir="$work/data" "$app" || { echo "run.sh: $1: the application failed"; failures=$((failures + 1)); }
  local seen
  seen=$(cat "$work/journal" 2>/dev/null)
  if [ "$seen" != "$2" ]; then
    printf 'run.sh: %s: journal\n%s\nexpected\n%s\n' "$1" "$seen" "$2"
    failures=$((failures + 1))
  fi
}

expect_journal "-,persist:b,a,persist:a" "downloads disk:
downloads disk:a
downloads memory:a
downloads disk:b
utility processes
session disk:a
session memory:a
session disk:b
session disk:
profile disk:a
profile memory:a
profile disk:b
profile disk:"

expect_journal "b,persist:z" "downloads memory:b
downloads disk:z
utility processes
session disk:z
session memory:b
profile memory:b
profile disk:z"

[ "$failures" = 0 ] || exit 1
echo "run.sh: passed"
