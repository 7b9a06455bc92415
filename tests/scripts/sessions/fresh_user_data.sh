#!/bin/bash
# Runs an application with a user-data folder of its own, removed afterwards.
#   fresh_user_data.sh <kestrane> <application folder>
set -uo pipefail
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$1" --user-data-dir="$data/data" "$2"
