#!/bin/bash
# Packs the fixture application (app/) and runs it from its folder, from app.pelk as the application of the main
# process and from app.pelk in script-runtime mode: each output must equal what Debian's node prints for the
# folder. Then, with the header checks on (the test build takes their fuse and digest from the environment), the
# same archive runs alike, and a copy whose packed ES module was changed after packing stops before that module
# runs. Beside an open archive, a folder's ES modules load without the archive's hooks.
#   run.sh <kestrane> <pelk-pack.js>
set -euo pipefail
kestrane=$1 packer=$2
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here/app" "$work/app"
digest=$(KESTRANE_SCRIPT_RUNTIME= "$kestrane" "$packer" "$work/app" "$work/resources/app.pelk" | sed -n 's/^index sha256: //p')
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
cd "$work"
ln "$kestrane" "$work/kestrane" 2>/dev/null || cp "$kestrane" "$work/kestrane"

node "$work/app/src/main.js" > node.txt 2>/dev/null
KESTRANE_SCRIPT_RUNTIME= ./kestrane "$work/app/src/main.js" > folder.txt
KESTRANE_SCRIPT_RUNTIME= ./kestrane "$work/resources/app.pelk/src/main.js" > archive-script-runtime.txt
env -u KESTRANE_SCRIPT_RUNTIME ./kestrane --user-data-dir="$work/user-data" > archive-main-process.txt
KESTRANE_TEST_ARCHIVE_HEADER_HASHES="app.pelk=$digest" env -u KESTRANE_SCRIPT_RUNTIME \
  ./kestrane --user-data-dir="$work/user-data" > archive-checked.txt

status=0
for output in folder archive-script-runtime archive-main-process archive-checked; do
  if ! diff -u node.txt "$output.txt"; then
    echo "run.sh: the output from $output differs from node's for the folder"
    status=1
  fi
done

# Modules of a folder beside an open archive take the loader's own road; only the packed one starts the hooks.
KESTRANE_SCRIPT_RUNTIME= ./kestrane "$here/beside_archive.mjs" "$work/app" "$work/resources/app.pelk" > beside.txt
if ! diff -u - beside.txt <<'EOF'
folder: an imported .mjs, function, 0 more threads
archive: an imported .mjs, the hooks thread
folder after the hooks: function
EOF
then
  echo "run.sh: ES modules beside an open archive went through its hooks"
  status=1
fi

# The same length, so that the index (and its digest) stays as packed.
python3 - "$work/resources/app.pelk" <<'PY'
import sys
path = sys.argv[1]
data = open(path, 'rb').read()
packed = b"export default 'an imported .mjs';"
assert data.count(packed) == 1
open(path, 'wb').write(data.replace(packed, b"export default 'a changed module';"))
PY
set +e
KESTRANE_TEST_ARCHIVE_HEADER_HASHES="app.pelk=$digest" KESTRANE_SCRIPT_RUNTIME= \
  ./kestrane "$work/resources/app.pelk/src/main.js" > changed.txt 2> changed-errors.txt
code=$?
set -e
if [ "$code" -ne 134 ]; then
  echo "run.sh: the changed archive ended with $code, not by abort"
  status=1
fi
if grep -q "changed module\|an imported .mjs" changed.txt; then
  echo "run.sh: the changed module ran"
  status=1
fi
if ! grep -q "Integrity check failed for $work/resources/app.pelk/src/lib/dynamic.mjs" changed-errors.txt; then
  echo "run.sh: no integrity failure was reported:"
  cat changed-errors.txt
  status=1
fi
exit $status
