#!/bin/bash
# Runs the application and checks that it exited with 0 after one exit event with 0 for each of its children.
#   run.sh <kestrane> <application folder>
set -uo pipefail
output=$("$1" "$2")
code=$?
expected=$'child 0 exit 0\nchild 1 exit 0\nchild 2 exit 0'
if [ "$code" -ne 0 ]; then
  echo "run.sh: the application exited with $code"
  exit 1
fi
if [ "$(printf '%s\n' "$output" | grep '^child ' | sort)" != "$expected" ]; then
  echo "run.sh: expected one exit event with 0 per child, got:"
  printf '%s\n' "$output"
  exit 1
fi
