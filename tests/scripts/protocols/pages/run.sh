#!/bin/bash
# Packs the fixture application (app/) into resources/app.pelk beside a copy of the executable and runs it from
# there, so that a file answer names a file inside the archive. The application checks everything itself.
#   run.sh <kestrane> <pelk-pack.js>
set -euo pipefail
kestrane=$1 packer=$2
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
KESTRANE_SCRIPT_RUNTIME= "$kestrane" "$packer" "$here/app" "$work/resources/app.pelk" > /dev/null
ln "$kestrane" "$work/kestrane" 2>/dev/null || cp "$kestrane" "$work/kestrane"
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
cd "$work"
env -u KESTRANE_SCRIPT_RUNTIME ./kestrane --user-data-dir="$work/user-data" > out.txt 2> errors.txt || {
  cat out.txt errors.txt
  exit 1
}
if ! grep -qx 'protocols.pages: ok' out.txt; then
  cat out.txt errors.txt
  exit 1
fi
