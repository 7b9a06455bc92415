#!/bin/bash
# Packs the fixture application (app/) and runs it three ways: from its folder, from app.pelk as the
# application of the main process, and from app.pelk in script-runtime mode. The three outputs must be equal,
# and equal to the expected output.
#   run.sh <kestrane> <pelk-pack.js>
set -euo pipefail
kestrane=$1 packer=$2
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here/app" "$work/app"
KESTRANE_SCRIPT_RUNTIME= "$kestrane" "$packer" "$work/app" "$work/resources/app.pelk" >/dev/null
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
cd "$work"

KESTRANE_SCRIPT_RUNTIME= "$kestrane" "$work/app/src/main.js" > folder.txt
KESTRANE_SCRIPT_RUNTIME= "$kestrane" "$work/resources/app.pelk/src/main.js" > archive-script-runtime.txt
ln "$kestrane" "$work/kestrane" 2>/dev/null || cp "$kestrane" "$work/kestrane"
env -u KESTRANE_SCRIPT_RUNTIME "$work/kestrane" --user-data-dir="$work/user-data" > archive-main-process.txt

status=0
for output in folder archive-script-runtime archive-main-process; do
  if ! diff -u "$here/expected.txt" "$output.txt"; then
    echo "run.sh: the output from $output differs from the expected output"
    status=1
  fi
done
exit $status
