#!/bin/bash
# A user-data directory that cannot be used stops the main process before the application's main script runs,
# with a message naming the folder and the reason, and exit code 1: a folder named by --user-data-dir (never
# replaced by the default one) and the default one, for an application named on the command line and for one
# shipped in the resources folder.
#   run.sh <kestrane> <application folder>
set -uo pipefail
kestrane=$1 app=$2

work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0
touch "$work/file"
long=$work/$(printf 'n%.0s' {1..300})
# The executable beside a resources folder holding the application (a hard link when the file system allows).
mkdir -p "$work/shipped/resources"
cp -r "$app" "$work/shipped/resources/app"
ln "$kestrane" "$work/shipped/kestrane" 2>/dev/null || cp "$kestrane" "$work/shipped/kestrane"

# <name> <expected message> <command...>: the command runs with HOME and XDG_CONFIG_HOME as the case sets them.
expect_refusal() {
  local name=$1 message=$2
  shift 2
  local output code
  output=$("$@" 2>&1)
  code=$?
  if [ "$code" != 1 ] || [[ "$output" != *"$message"* ]] || [[ "$output" == *"the main script ran"* ]]; then
    printf 'run.sh: %s: exit code %s, output:\n%s\n' "$name" "$code" "$output"
    failures=$((failures + 1))
  fi
}

named="given by --user-data-dir"
expect_refusal "--user-data-dir is a file" "user-data directory $work/file $named: Not a directory" \
  "$kestrane" --user-data-dir="$work/file" "$app"
expect_refusal "--user-data-dir under a file" "user-data directory $work/file/data $named: Not a directory" \
  "$kestrane" --user-data-dir="$work/file/data" "$app"
expect_refusal "--user-data-dir too long" "$named: File name too long" \
  "$kestrane" --user-data-dir="$long" "$app"
expect_refusal "--user-data-dir of a shipped application" "user-data directory $work/file $named" \
  "$work/shipped/kestrane" --user-data-dir="$work/file"
expect_refusal "HOME is a file" "user-data directory $work/file/.config/user-data-check: Not a directory" \
  env -u XDG_CONFIG_HOME HOME="$work/file" "$kestrane" "$app"
expect_refusal "HOME is a file, shipped application" "user-data directory $work/file/.config/user-data-check" \
  env -u XDG_CONFIG_HOME HOME="$work/file" "$work/shipped/kestrane"
# A folder that cannot be written into; whoever may write anywhere (root) cannot show this.
if [ "$(id -u)" != 0 ]; then
  mkdir "$work/locked" && chmod 0555 "$work/locked"
  expect_refusal "--user-data-dir unwritable" "user-data directory $work/locked $named: Permission denied" \
    "$kestrane" --user-data-dir="$work/locked" "$app"
  expect_refusal "default unwritable" "user-data directory $work/locked/user-data-check: Permission denied" \
    env XDG_CONFIG_HOME="$work/locked" "$kestrane" "$app"
fi

# A usable folder is made and the application runs.
output=$("$kestrane" --user-data-dir="$work/new/data" "$app" 2>&1)
[[ "$output" == *"the main script ran"* ]] && [ -d "$work/new/data" ] ||
  { echo "run.sh: a usable --user-data-dir was not used: $output"; failures=$((failures + 1)); }

[ "$failures" = 0 ] || exit 1
echo "run.sh: passed"
