#!/bin/bash
# Packs the test application twice (1.0.0 to run, 2.0.0 as the update its loopback feed offers), runs 1.0.0,
# which installs the update and relaunches, and waits for the relaunched 2.0.0 to say so.
#   run.sh <kestrane> <pelk-pack.js>
set -euo pipefail
kestrane=$1 packer=$2
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here/app" "$work/v1"
cp -r "$here/app" "$work/v2"
sed -i 's/"1.0.0"/"2.0.0"/' "$work/v2/package.json"
mkdir -p "$work/install" "$work/server"
KESTRANE_SCRIPT_RUNTIME= "$kestrane" "$packer" "$work/v1" "$work/install/app.pelk" >/dev/null
KESTRANE_SCRIPT_RUNTIME= "$kestrane" "$packer" "$work/v2" "$work/server/update.pelk" >/dev/null

export UPDATE_TEST_OUTPUT=$work/relaunched.txt UPDATE_TEST_ARCHIVE=$work/server/update.pelk
"$kestrane" "$work/install/app.pelk"
# The relaunched run starts once this one has ended; the test's own time limit bounds the wait.
while [ ! -s "$UPDATE_TEST_OUTPUT" ]; do sleep 0.1; done
grep -qx 'relaunched 2.0.0' "$UPDATE_TEST_OUTPUT"
echo "auto_updater: ok"
