#!/bin/bash
# The page application of pages/document_loading, packed: the main process runs it from resources/app.pelk,
# so its documents, iframe and src script come out of the archive through the browser client's file factory,
# and every check of the folder's run holds.
#   run.sh <kestrane> <pelk-pack.js> <tests/scripts folder>
set -euo pipefail
kestrane=$1 packer=$2 scripts=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The application reaches its check helper beside the archive, as it does beside its folder.
mkdir -p "$work/browser_road"
cp -r "$scripts/browser_road/support" "$work/browser_road/support"
KESTRANE_SCRIPT_RUNTIME= "$kestrane" "$packer" "$scripts/pages/document_loading" "$work/resources/app.pelk" >/dev/null
ln "$kestrane" "$work/kestrane" 2>/dev/null || cp "$kestrane" "$work/kestrane"
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
env -u KESTRANE_SCRIPT_RUNTIME KESTRANE_TEST_CONTROLS= "$work/kestrane" --user-data-dir="$work/user-data"
