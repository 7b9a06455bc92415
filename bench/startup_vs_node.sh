#!/usr/bin/env bash
# Start-up and shut-down against Debian's node, side by side. Three commands take turns in every round:
#   browser         kestrane starts an application whose main script quits it once it is ready, and shuts down
#   script-runtime  kestrane as a plain script runtime on -e 0
#   node            node -e 0
# Prints the median wall and CPU (user + system) times and the ratios to node's (1.00 = as fast as node).
#
#   bench/startup_vs_node.sh [path/to/kestrane [path/to/baseline/kestrane]]
#
# The default executable is $KESTRANE_BUILD_DIR/src/app/kestrane (build/ by default): build it first. A second
# executable (a copy of an earlier build, kept beside the first so that it finds the same resources) takes its
# turns in the same rounds as baseline-browser and baseline-script-runtime, so that a change is compared with
# what it changed under the same load.
# BENCH_ROUNDS (default 30) rounds after one unmeasured round. A benchmark, not a test: it judges nothing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${BENCH_ROUNDS:-30}
# shellcheck source=bench/timing.sh
source "$top/bench/timing.sh"
prepare_side_by_side "${1:-}"
echo '{ "name": "startup-benchmark", "main": "main.js" }' > "$work/app/package.json"
echo "const { app } = require('kestrane'); app.whenReady().then(() => app.quit());" > "$work/app/main.js"


baseline=${2:-}
[ -z "$baseline" ] || [ -x "$baseline" ] || { echo "no baseline executable at $baseline" >&2; exit 2; }
series=(browser script-runtime)
[ -z "$baseline" ] || series+=(baseline-browser baseline-script-runtime)
series+=(node)

# measure_executable <series prefix> <executable>
measure_executable() {
  measure "$1browser" "$2" --user-data-dir="$work/user-data" "$work/app"
  KESTRANE_SCRIPT_RUNTIME= measure "$1script-runtime" "$2" -e 0
}

# round <number>: the baseline goes first in every other round, so that neither always runs right after node.
round() {
  if [ -n "$baseline" ] && (($1 % 2)); then measure_executable baseline- "$baseline"; fi
  measure_executable "" "$kestrane"
  if [ -n "$baseline" ] && ! (($1 % 2)); then measure_executable baseline- "$baseline"; fi
  measure node "$node" -e 0
}

unset KESTRANE_SCRIPT_RUNTIME
echo "kestrane: $kestrane"
[ -z "$baseline" ] || echo "baseline: $baseline"
echo "node:     $node ($("$node" --version))"
echo "load:     $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
round 0
round 1
rm -f "$work"/*.times
for ((i = 0; i < rounds; i++)); do round "$i"; done
report_header "$rounds" node
for name in "${series[@]}"; do report "$name" node; done
