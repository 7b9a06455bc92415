#!/bin/bash
# Runs the same worker scripts (app/) under `node` and under the executable in script-runtime mode, from the
# folder, from the folder after an archive was opened, and packed into app.pelk, and as the main process's
# application folder; every output must equal node's.
#   run.sh <kestrane> <pelk-pack.js>
set -euo pipefail
kestrane=$1 packer=$2
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here/app" "$work/app"
KESTRANE_SCRIPT_RUNTIME=1 "$kestrane" "$packer" "$work/app" "$work/app.pelk" >/dev/null
cd "$work"

node app/main.js > node.txt
KESTRANE_SCRIPT_RUNTIME=1 "$kestrane" app/main.js > folder.txt
PARITY_OPEN_ARCHIVE=$work/app.pelk/worker.js KESTRANE_SCRIPT_RUNTIME=1 "$kestrane" app/main.js > folder-archive-open.txt
KESTRANE_SCRIPT_RUNTIME=1 "$kestrane" app.pelk/main.js > archive.txt
# The main process runs the folder through the runtime's default application, itself packed.
env -u KESTRANE_SCRIPT_RUNTIME "$kestrane" --user-data-dir="$work/user-data" app > main-process.txt

status=0
for output in folder folder-archive-open archive main-process; do
  if ! diff -u node.txt "$output.txt"; then
    echo "run.sh: the output from $output differs from node's"
    status=1
  fi
done
exit $status
