#!/bin/bash
# Runs the fixture application (app/) from its folder with its failing pages too (their messages must equal
# expected-failures.txt), then packed, from resources/app.pelk: its page's src scripts, image, fetch and
# XMLHttpRequest come out of the archive through the frame's factory, and its messages must equal expected.txt. With the header checks on (the test build takes their fuse and digest from the
# environment) the same archive runs alike; a copy in which one byte of the packed data.json, logo.png or
# lib.js was changed is not served: the process stops at the changed block before the page reads it.
#   run.sh <kestrane> <pelk-pack.js>
set -euo pipefail
kestrane=$1 packer=$2
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
digest=$(KESTRANE_SCRIPT_RUNTIME= "$kestrane" "$packer" "$here/app" "$work/resources/app.pelk" | sed -n 's/^index sha256: //p')
ln "$kestrane" "$work/kestrane" 2>/dev/null || cp "$kestrane" "$work/kestrane"
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
cd "$work"

status=0
PAGE_NETWORK_FAILURES=1 env -u KESTRANE_SCRIPT_RUNTIME ./kestrane --user-data-dir="$work/user-data" "$here/app" \
  > folder.txt
if ! diff -u "$here/expected-failures.txt" folder.txt; then
  echo "run.sh: the page's messages from the folder run differ from the expected ones"
  status=1
fi
env -u KESTRANE_SCRIPT_RUNTIME ./kestrane --user-data-dir="$work/user-data" > archive.txt
KESTRANE_TEST_ARCHIVE_HEADER_HASHES="app.pelk=$digest" env -u KESTRANE_SCRIPT_RUNTIME \
  ./kestrane --user-data-dir="$work/user-data" > archive-checked.txt
for output in archive archive-checked; do
  if ! diff -u "$here/expected.txt" "$output.txt"; then
    echo "run.sh: the page's messages from the $output run differ from the expected ones"
    status=1
  fi
done

cp resources/app.pelk packed.pelk
# name, packed text, the same length changed
for change in 'data.json|"second"|"Second"' 'logo.png|IEND|IEnD' 'lib.js|from lib.js|from lib.JS'; do
  IFS='|' read -r name packed changed <<< "$change"
  python3 - packed.pelk resources/app.pelk "$packed" "$changed" <<'PY'
import sys
source, target, packed, changed = sys.argv[1], sys.argv[2], sys.argv[3].encode(), sys.argv[4].encode()
data = open(source, 'rb').read()
assert data.count(packed) == 1, packed
open(target, 'wb').write(data.replace(packed, changed))
PY
  set +e
  KESTRANE_TEST_ARCHIVE_HEADER_HASHES="app.pelk=$digest" env -u KESTRANE_SCRIPT_RUNTIME \
    ./kestrane --user-data-dir="$work/user-data" > changed.txt 2> changed-errors.txt
  code=$?
  set -e
  if [ "$code" -ne 134 ]; then
    echo "run.sh: with $name changed the application ended with $code, not by abort"
    status=1
  fi
  if grep -q "Second\|from lib.JS\|page: logo load" changed.txt; then
    echo "run.sh: the page read the changed $name:"
    cat changed.txt
    status=1
  fi
  if ! grep -q "does not match its integrity record" changed-errors.txt; then
    echo "run.sh: no integrity failure was reported for the changed $name:"
    cat changed-errors.txt
    status=1
  fi
done
exit $status
