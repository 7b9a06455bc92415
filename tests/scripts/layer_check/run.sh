#!/bin/bash
# The layer check on small trees of its own: what it refuses, with file and line, and what it lets through.
#   run.sh <check-layers>
set -euo pipefail
check=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
put() {  # put <file> <line>...
  mkdir -p "$(dirname "$work/tree/$1")"
  local file=$1
  shift
  printf '%s\n' "$@" > "$work/tree/$file"
}

put LAYERS '# a comment' 'low: other/' 'high: low/ gen.h' 'tests: *'
put low/a.h '#pragma once' '#include <vector>' '#include "low/sub/c.h"'
put low/sub/c.h '#include "low/a.h"' '#include "other/o.h"'
put high/x.cc '#include "high/x.h"' '#include "low/a.h"' '#include "gen.h"' '#include <v8.h>'
put low/bad.cc '// climbs back up' '' '#include "high/x.h"' '#  include <high/y.h>' '#include "lowest/q.h"'
put low/sub/gen_user.h '#include "gen.h"'
put lowest/q.h '#pragma once'
put tests/t.cc '#include "high/x.h"' '#include "anything.h"'
# Build output is never checked.
put build/generated.h '#include "high/x.h"'

set +e
"$check" --root "$work/tree" > "$work/out" 2>&1
status=$?
set -e
cat > "$work/expected" <<'EXPECTED'
low/bad.cc:3: high/x.h is not allowed in low
low/bad.cc:4: high/y.h is not allowed in low
low/bad.cc:5: lowest/q.h is not allowed in low
low/sub/gen_user.h:1: gen.h is not allowed in low
lowest/q.h: no folder of LAYERS holds it
EXPECTED
if [ "$status" -ne 1 ] || ! diff -u "$work/expected" "$work/out"; then
  echo "refusals: expected exit 1 and the lines above, got exit $status" >&2
  exit 1
fi

# Without the offending files the same rules pass, silently.
rm -r "$work/tree/low/bad.cc" "$work/tree/low/sub/gen_user.h" "$work/tree/lowest"
if ! "$check" --root "$work/tree" > "$work/out" 2>&1 || [ -s "$work/out" ]; then
  echo "a clean tree: expected exit 0 and no output, got:" >&2
  cat "$work/out" >&2
  exit 1
fi

# A malformed rule stops the check with its line.
put LAYERS 'low: other/' 'high low/'
if "$check" --root "$work/tree" > "$work/out" 2>&1 || ! grep -q 'LAYERS:2: a rule reads' "$work/out"; then
  echo "a malformed rule: expected a failure naming LAYERS:2, got:" >&2
  cat "$work/out" >&2
  exit 1
fi
# Rules that let two folders include each other (a library and its user, linking each other) stop the check,
# whatever the files include; a folder may still use the folder it lies in, and folders of one area each other.
put LAYERS 'low: other/' 'high: low/' 'low/sub: low/ high/' 'high/a: high/' 'high/b: high/' 'tests: *'
if "$check" --root "$work/tree" > "$work/out" 2>&1 ||
   [ "$(cat "$work/out")" != "LAYERS: high and low/sub may include each other" ]; then
  echo "rules with a cycle: expected a failure naming high and low/sub alone, got:" >&2
  cat "$work/out" >&2
  exit 1
fi
echo "layer check: ok"
