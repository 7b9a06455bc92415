#!/usr/bin/env bash
# ES modules of a folder application against node, side by side, in rounds:
#   import() of 500 small ES modules (20 packages with conditional "exports", 25 modules each, as in
#   bench/archive_import_benchmark.sh), timed inside the process from the first import to the last:
#     node                 node on the tree's main module
#     script-runtime       kestrane in script-runtime mode on the same module
#     script-runtime-pelk  the same after the script has read a file of an archive (the archive's module support
#                          is then installed, and must leave the folder's modules alone)
#     browser              an application folder whose main script imports the same module, then quits
#   start and quit of an application folder, whole process:
#     browser-no-import    main script quits once ready
#     browser-one-import   main script first imports one small ES module
# Prints the medians and ratios to node's (imports) and to the start without import (start). It judges nothing.
#
#   bench/folder_import_vs_node.sh [path/to/kestrane]
#
# BENCH_ROUNDS (default 15) rounds after one unmeasured round.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${BENCH_ROUNDS:-15}
# shellcheck source=bench/timing.sh
source "$top/bench/timing.sh"
# shellcheck source=bench/import_tree.sh
source "$top/bench/import_tree.sh"
prepare_side_by_side "${1:-}"

tree=$work/tree
packages=20 modules=25
make_import_tree "$tree" "$packages" "$modules"
{
  echo "import { readFileSync, writeFileSync } from 'node:fs';"
  echo "if (process.env.BENCH_ARCHIVE) readFileSync(process.env.BENCH_ARCHIVE);"
  echo "const start = process.hrtime.bigint();"
  echo "let total = 0;"
  for ((p = 0; p < packages; p++)); do echo "total += (await import('pkg$p')).value;"; done
  echo "const took = Number(process.hrtime.bigint() - start) / 1e6;"
  echo "if (total !== $packages * ($modules - 1) * $modules / 2) throw new Error('wrong total ' + total);"
  echo "writeFileSync(process.env.BENCH_TIMES, took.toFixed(3) + '\n', { flag: 'a' });"
} > "$tree/main.mjs"
mkdir "$work/packed"
echo '{ "name": "packed" }' > "$work/packed/package.json"
KESTRANE_SCRIPT_RUNTIME= "$kestrane" "$top/tools/pelk-pack.js" "$work/packed" "$work/packed.pelk" > /dev/null

echo '{ "name": "import-benchmark", "main": "main.js" }' > "$tree/package.json"
echo "const { app } = require('kestrane');
import('./main.mjs').then(() => app.whenReady()).then(() => app.quit());" > "$tree/main.js"
for name in no-import one-import; do mkdir "$work/$name"; done
echo '{ "name": "start-benchmark", "main": "main.js" }' | tee "$work/no-import/package.json" > "$work/one-import/package.json"
echo "const { app } = require('kestrane'); app.whenReady().then(() => app.quit());" > "$work/no-import/main.js"
echo "export const ready = true;" > "$work/one-import/one.mjs"
echo "const { app } = require('kestrane');
import('./one.mjs').then(() => app.whenReady()).then(() => app.quit());" > "$work/one-import/main.js"

imports() { BENCH_TIMES=$work/$1.imports "${@:2}" > /dev/null; }
round() {
  imports node "$node" "$tree/main.mjs"
  KESTRANE_SCRIPT_RUNTIME= imports script-runtime "$kestrane" "$tree/main.mjs"
  BENCH_ARCHIVE=$work/packed.pelk/package.json KESTRANE_SCRIPT_RUNTIME= imports script-runtime-pelk "$kestrane" "$tree/main.mjs"
  imports browser "$kestrane" --user-data-dir="$work/user-data" "$tree"
  measure browser-no-import "$kestrane" --user-data-dir="$work/user-data" "$work/no-import"
  measure browser-one-import "$kestrane" --user-data-dir="$work/user-data" "$work/one-import"
}
unset KESTRANE_SCRIPT_RUNTIME NODE_EXTRA_CA_CERTS NODE_OPTIONS
echo "kestrane: $kestrane"
echo "node:     $node ($("$node" --version))"
echo "load:     $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
round
rm -f "$work"/*.times "$work"/*.imports
for ((i = 0; i < rounds; i++)); do round; done

import_median() { sort -g "$work/$1.imports" | awk '{ v[NR] = $1 } END { printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '%-24s %10s %9s\n' "import(), median of $rounds" "ms" "/node"
for series in node script-runtime script-runtime-pelk browser; do
  printf '%-24s %10s %9.3f\n' "$series" "$(import_median "$series")" \
    "$(awk -v a="$(import_median "$series")" -v b="$(import_median node)" 'BEGIN { print a / b }')"
done
report_paired_header "$rounds" no-import
report_paired browser-no-import browser-no-import
report_paired browser-one-import browser-no-import
