#!/bin/bash
# Two runs on one state folder: what the first writes to the simulated registry, the second reads.
#   run.sh <kestrane> <application folder>
set -uo pipefail
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
for run in first second; do
  XDG_STATE_HOME=$state KESTRANE_TEST_CONTROLS= REGISTRY_RUN=$run "$1" "$2" || { echo "run.sh: $run run failed"; exit 1; }
done
echo "run.sh: passed"
