#!/bin/bash
# A profile's cookies on the wire, in its pages and in its session's cookieJar, run twice: the persistent ones
# of persist:shop come back in the second run from Partitions/shop/Cookies, an SQLite file only its owner may
# read; the session cookies and the in-memory profiles' cookies do not, and those profiles leave no file.
#   run.sh <kestrane> <application folder>
set -uo pipefail
kestrane=$1 app=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data=$work/data
failures=0
fail() { echo "run.sh: $*"; failures=$((failures + 1)); }
run() { SESSIONS_COOKIES_PHASE=$1 KESTRANE_TEST_CONTROLS= "$kestrane" --user-data-dir="$data" "$app"; }

run first || fail "the first run failed"
file=$data/Partitions/shop/Cookies
[ -f "$file" ] || fail "no $file"
[ "$(stat -c %a "$file")" = 600 ] || fail "$file has mode $(stat -c %a "$file")"
[ "$(head -c 15 "$file")" = "SQLite format 3" ] || fail "$file is no SQLite file"
leftovers=$(find "$data" -name 'Cookies*' ! -path "$data/Partitions/shop/*")
[ -z "$leftovers" ] || fail "cookie files beside persist:shop's: $leftovers"

run second || fail "the second run failed"

[ "$failures" = 0 ] || exit 1
echo "run.sh: passed"
