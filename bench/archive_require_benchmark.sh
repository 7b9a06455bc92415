#!/usr/bin/env bash
# require() of 2,000 small modules from an archive against the same tree in a folder, side by side: each run is
# a fresh kestrane process (script-runtime mode) whose script requires every module once and prints how long
# the requires took. Prints the median time of each and the ratio archive / folder (1.00 = as fast).
#
#   bench/archive_require_benchmark.sh [path/to/kestrane]
#
# The tree: 40 packages under node_modules/, each with a package.json "main" and 50 modules of its own that
# the package's index requires by relative path, so resolution exercises package lookups, package.json reads,
# extension probing and real-path checks, not only reads. BENCH_RUNS (default 15) runs of each, alternating,
# after one unmeasured run. With hyperfine installed, whole-process times are shown too. It judges nothing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kestrane=${1:-${KESTRANE_BUILD_DIR:-$top/build}/src/app/kestrane}
runs=${BENCH_RUNS:-15}
[ -x "$kestrane" ] || { echo "no kestrane executable at $kestrane (build it, or pass its path)" >&2; exit 2; }
export KESTRANE_SCRIPT_RUNTIME=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
packages=40 modules=50
for ((p = 0; p < packages; p++)); do
  dir=$tree/node_modules/pkg$p
  mkdir -p "$dir/lib"
  printf '{"name": "pkg%d", "main": "lib/index"}\n' "$p" > "$dir/package.json"
  {
    echo "let total = 0;"
    for ((m = 1; m < modules; m++)); do echo "total += require('./m$m').value;"; done
    echo "module.exports = { value: total };"
  } > "$dir/lib/index.js"
  for ((m = 1; m < modules; m++)); do
    printf 'module.exports = { value: %d, name: "pkg%d/m%d" };\n' "$m" "$p" "$m" > "$dir/lib/m$m.js"
  done
done
{
  echo "'use strict';"
  echo "const start = process.hrtime.bigint();"
  echo "let total = 0;"
  for ((p = 0; p < packages; p++)); do echo "total += require('pkg$p').value;"; done
  echo "const took = Number(process.hrtime.bigint() - start) / 1e6;"
  echo "if (total !== $packages * ($modules - 1) * $modules / 2) throw new Error('wrong total ' + total);"
  echo "console.log(took.toFixed(3));"
} > "$tree/main.js"
"$kestrane" "$top/tools/pelk-pack.js" "$tree" "$work/app.pelk" >/dev/null
count=$(find "$tree" -name '*.js' | wc -l)
echo "modules: $count (+ $packages package.json files); archive: $(stat -c %s "$work/app.pelk") bytes"

folder_main=$tree/main.js
archive_main=$work/app.pelk/main.js
"$kestrane" "$folder_main" >/dev/null
"$kestrane" "$archive_main" >/dev/null
folder_times=() archive_times=()
for ((i = 0; i < runs; i++)); do
  folder_times+=("$("$kestrane" "$folder_main")")
  archive_times+=("$("$kestrane" "$archive_main")")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
folder=$(median "${folder_times[@]}")
archive=$(median "${archive_times[@]}")
printf 'require() of every module, median of %d runs: folder %s ms, archive %s ms, ratio archive/folder %.3f\n' \
  "$runs" "$folder" "$archive" "$(awk -v a="$archive" -v f="$folder" 'BEGIN { print a / f }')"

if command -v hyperfine >/dev/null; then
  hyperfine --warmup 1 --runs "$runs" -N "$kestrane $folder_main" "$kestrane $archive_main"
fi
