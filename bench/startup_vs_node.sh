#!/usr/bin/env bash
# Start-up and shut-down against Debian's node, side by side. Three commands take turns in every round:
#   browser         kestrane starts an application whose main script quits it once it is ready, and shuts down
#   script-runtime  kestrane as a plain script runtime on -e 0
#   node            node -e 0
# Prints the median wall and CPU (user + system) times and the ratios to node's (1.00 = as fast as node), and the
# ratios paired by round (the median of each round's ratio to node's run in that round), which a machine whose
# load changes during the run hardly moves. With BENCH_INSTRUCTIONS=1 and valgrind installed it also counts the
# instructions of one run of each command, a figure that the machine's load does not change at all (slow: about
# fifteen seconds a command).
#
#   bench/startup_vs_node.sh [path/to/kestrane [path/to/baseline/kestrane]]
#
# The default executable is $KESTRANE_BUILD_DIR/src/app/kestrane (build/ by default): build it first. A second
# executable (a copy of an earlier build, kept beside the first so that it finds the same resources) takes its
# turns in the same rounds as baseline-browser and baseline-script-runtime, so that a change is compared with
# what it changed under the same load.
# BENCH_ROUNDS (default 30) rounds after one unmeasured round. A benchmark, not a test: it judges nothing.
# The commands run without NODE_EXTRA_CA_CERTS and NODE_OPTIONS: loading a machine's whole certificate bundle at
# every start costs node and kestrane alike more than the rest of a start, and would press every ratio towards 1.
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

unset KESTRANE_SCRIPT_RUNTIME NODE_EXTRA_CA_CERTS NODE_OPTIONS
echo "kestrane: $kestrane"
[ -z "$baseline" ] || echo "baseline: $baseline"
echo "node:     $node ($("$node" --version))"
echo "load:     $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
round 0
round 1
rm -f "$work"/*.times
for ((i = 0; i < rounds; i++)); do round "$i"; done
report_paired_header "$rounds" node
for name in "${series[@]}"; do report_paired "$name" node; done

[ "${BENCH_INSTRUCTIONS:-}" = 1 ] || exit 0
command -v valgrind > /dev/null || { echo "BENCH_INSTRUCTIONS=1 needs valgrind (apt-get install valgrind)" >&2; exit 2; }
node_instructions=$(instructions "$node" -e 0)
# instructions_line <series> <command...>
instructions_line() {
  local name=$1 count
  shift
  count=$(instructions "$@")
  awk -v name="$name" -v count="$count" -v yardstick="$node_instructions" \
    'BEGIN { printf "%-24s %14.0f %9.3f\n", name, count, count / yardstick }'
}
printf '%-24s %14s %9s\n' "one run each" "instructions" "/node"
instructions_line browser "$kestrane" --user-data-dir="$work/user-data" "$work/app"
KESTRANE_SCRIPT_RUNTIME= instructions_line script-runtime "$kestrane" -e 0
if [ -n "$baseline" ]; then
  instructions_line baseline-browser "$baseline" --user-data-dir="$work/user-data" "$work/app"
  KESTRANE_SCRIPT_RUNTIME= instructions_line baseline-script-runtime "$baseline" -e 0
fi
instructions_line node "$node" -e 0
