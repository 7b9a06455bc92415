#!/usr/bin/env bash
# import() of 500 small ES modules from an archive against the same tree in a folder, side by side: each run is
# a fresh kestrane process (script-runtime mode) whose main module imports every package once and prints how
# long the imports took. Prints the median of each, the ratio archive / folder (1.00 = as fast), and the median
# whole-process times, which for the archive include starting the module hooks' thread.
#
#   bench/archive_import_benchmark.sh [path/to/kestrane]
#
# The tree: 20 "type": "module" packages under node_modules/, each with conditional "exports" and 25 modules of
# its own that the package's index imports by relative path, so resolution exercises package lookups, the
# exports map, package scopes and real paths, not only reads. BENCH_RUNS (default 15) runs of each,
# alternating, after one unmeasured run. It judges nothing.
#
# A third series is the yardstick of the mechanism: the folder again, with module customization hooks
# registered (module.register, through --import) that only pass every call on. The hooks run on a thread of
# their own and every resolution and load crosses to it and back, which is what the archive's hooks cost
# beyond their own work; with node (NODE, default the one on PATH) the same two series show the same for the
# plain script runtime. A fourth is the floor of the mechanism: hooks that answer every resolution and load of
# the tree themselves (a URL from the specifier, the file's bytes), as the archive's hooks do, with the least
# work of their own; what the archive costs beyond that is its own lookups and reads.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/import_tree.sh
source "$top/bench/import_tree.sh"
kestrane=${1:-${KESTRANE_BUILD_DIR:-$top/build}/src/app/kestrane}
runs=${BENCH_RUNS:-15}
[ -x "$kestrane" ] || { echo "no kestrane executable at $kestrane (build it, or pass its path)" >&2; exit 2; }
export KESTRANE_SCRIPT_RUNTIME=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
packages=20 modules=25
make_import_tree "$tree" "$packages" "$modules"
{
  echo "const start = process.hrtime.bigint();"
  echo "let total = 0;"
  for ((p = 0; p < packages; p++)); do echo "total += (await import('pkg$p')).value;"; done
  echo "const took = Number(process.hrtime.bigint() - start) / 1e6;"
  echo "if (total !== $packages * ($modules - 1) * $modules / 2) throw new Error('wrong total ' + total);"
  echo "console.log(took.toFixed(3));"
} > "$tree/main.mjs"
"$kestrane" "$top/tools/pelk-pack.js" "$tree" "$work/app.pelk" >/dev/null
count=$(find "$tree" -name '*.js' | wc -l)
echo "modules: $count (+ $packages package.json files); archive: $(stat -c %s "$work/app.pelk") bytes"

folder_main=$tree/main.mjs
archive_main=$work/app.pelk/main.mjs
echo "export const resolve = (specifier, context, next) => next(specifier, context);
export const load = (url, context, next) => next(url, context);" > "$work/pass_through_hooks.mjs"
echo "import { register } from 'node:module';
register(new URL('./pass_through_hooks.mjs', import.meta.url));" > "$work/register_pass_through.mjs"
hooks_switch="--import=$work/register_pass_through.mjs"
echo "import { readFileSync } from 'node:fs';
const modules = new URL('./tree/node_modules/', import.meta.url);
export async function resolve(specifier, context, next) {
  if (specifier.startsWith('./')) return { url: new URL(specifier, context.parentURL).href, format: 'module', shortCircuit: true };
  if (specifier.startsWith('pkg')) return { url: new URL(specifier + '/lib/index.js', modules).href, format: 'module', shortCircuit: true };
  return next(specifier, context);
}
export async function load(url, context, next) {
  if (context.format !== 'module') return next(url, context);
  return { format: 'module', source: readFileSync(new URL(url)), shortCircuit: true };
}" > "$work/answering_hooks.mjs"
echo "import { register } from 'node:module';
register(new URL('./answering_hooks.mjs', import.meta.url));" > "$work/register_answering.mjs"
answering_switch="--import=$work/register_answering.mjs"
node=${NODE:-$(command -v node || true)}
"$kestrane" "$folder_main" >/dev/null
"$kestrane" "$archive_main" >/dev/null
"$kestrane" "$hooks_switch" "$folder_main" >/dev/null
"$kestrane" "$answering_switch" "$folder_main" >/dev/null
folder_times=() archive_times=() folder_process=() archive_process=() hooks_times=() answering_times=()
node_times=() node_hooks_times=() node_answering_times=()
for ((i = 0; i < runs; i++)); do
  start=$EPOCHREALTIME
  folder_times+=("$("$kestrane" "$folder_main")")
  middle=$EPOCHREALTIME
  archive_times+=("$("$kestrane" "$archive_main")")
  end=$EPOCHREALTIME
  folder_process+=("$(awk -v a="$start" -v b="$middle" 'BEGIN { print (b - a) * 1000 }')")
  archive_process+=("$(awk -v a="$middle" -v b="$end" 'BEGIN { print (b - a) * 1000 }')")
  hooks_times+=("$("$kestrane" "$hooks_switch" "$folder_main")")
  answering_times+=("$("$kestrane" "$answering_switch" "$folder_main")")
  if [ -n "$node" ]; then
    node_times+=("$("$node" "$folder_main")")
    node_hooks_times+=("$("$node" "$hooks_switch" "$folder_main")")
    node_answering_times+=("$("$node" "$answering_switch" "$folder_main")")
  fi
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
folder=$(median "${folder_times[@]}")
archive=$(median "${archive_times[@]}")
printf 'import() of every package, median of %d runs: folder %s ms, archive %s ms, ratio archive/folder %.3f\n' \
  "$runs" "$folder" "$archive" "$(awk -v a="$archive" -v f="$folder" 'BEGIN { print a / f }')"
folder=$(median "${folder_process[@]}")
archive=$(median "${archive_process[@]}")
printf 'whole process, median: folder %.1f ms, archive %.1f ms, ratio archive/folder %.3f\n' \
  "$folder" "$archive" "$(awk -v a="$archive" -v f="$folder" 'BEGIN { print a / f }')"
hooks=$(median "${hooks_times[@]}")
folder=$(median "${folder_times[@]}")
printf 'pass-through hooks on the folder, median: %s ms, ratio to the folder %.3f\n' \
  "$hooks" "$(awk -v h="$hooks" -v f="$folder" 'BEGIN { print h / f }')"
answering=$(median "${answering_times[@]}")
printf 'answering hooks on the folder (the floor), median: %s ms, ratio to the folder %.3f\n' \
  "$answering" "$(awk -v h="$answering" -v f="$folder" 'BEGIN { print h / f }')"
if [ -n "$node" ]; then
  plain=$(median "${node_times[@]}")
  hooked=$(median "${node_hooks_times[@]}")
  answered=$(median "${node_answering_times[@]}")
  printf 'node on the folder, median: %s ms, with pass-through hooks %s ms, ratio %.3f\n' \
    "$plain" "$hooked" "$(awk -v h="$hooked" -v f="$plain" 'BEGIN { print h / f }')"
  printf 'node with answering hooks (the floor), median: %s ms, ratio %.3f\n' \
    "$answered" "$(awk -v h="$answered" -v f="$plain" 'BEGIN { print h / f }')"
fi
