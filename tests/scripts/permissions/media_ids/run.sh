#!/bin/bash
# Capture devices' ids as pages see them, over two runs of one profile on disk: the second run's ids are the
# first's, and the profile's preferences hold the salt.
#   run.sh <kestrane> <application folder>
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for round in first second; do
  output=$(MEDIA_PROFILE="$work/profile" MEDIA_IDS="$work/ids.json" KESTRANE_TEST_CONTROLS= \
           "$1" --user-data-dir="$work/user-data" "$2" 2>&1)
  code=$?
  echo "$output"
  [ "$code" = 0 ] || { echo "run.sh: FAILED: the $round run ended with $code"; exit 1; }
done
salt=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["capture"]["device_alias_base"])' \
       "$work/profile/Preferences" 2>&1)
[[ "$salt" =~ ^[0-9a-f]{32}$ ]] || { echo "run.sh: FAILED: the salt in the preferences: $salt"; exit 1; }
echo "run.sh: passed"
