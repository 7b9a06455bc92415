#!/bin/sh
# Runs a command that must fail: passes when it ends with the expected exit code and its output (standard
# output and error together) contains the expected text.
#
#   expect_failure.sh <exit code> <text> <command> [arguments...]
set -u
expected_code=$1
expected_text=$2
shift 2
output=$("$@" 2>&1)
code=$?
if [ "$code" -ne "$expected_code" ]; then
  printf 'FAILED: exit code %s, expected %s; output:\n%s\n' "$code" "$expected_code" "$output"; exit 1
fi
case "$output" in
  *"$expected_text"*) echo ok ;;
  *) printf 'FAILED: the output lacks "%s"; output:\n%s\n' "$expected_text" "$output"; exit 1 ;;
esac
