#!/usr/bin/env bash
# Start-up and shut-down against Debian's node, side by side. Three commands take turns in every round:
#   browser         kestrane starts an application whose main script quits it once it is ready, and shuts down
#   script-runtime  kestrane as a plain script runtime on -e 0
#   node            node -e 0
# Prints the median wall and CPU (user + system) times and the ratios to node's (1.00 = as fast as node).
#
#   bench/startup_vs_node.sh [path/to/kestrane]
#
# The default executable is $KESTRANE_BUILD_DIR/src/app/kestrane (build/ by default): build it first.
# BENCH_ROUNDS (default 30) rounds after one unmeasured round. A benchmark, not a test: it judges nothing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${BENCH_ROUNDS:-30}
# shellcheck source=bench/timing.sh
source "$top/bench/timing.sh"
prepare_side_by_side "${1:-}"
echo '{ "name": "startup-benchmark", "main": "main.js" }' > "$work/app/package.json"
echo "const { app } = require('kestrane'); app.whenReady().then(() => app.quit());" > "$work/app/main.js"


round() {
  measure browser "$kestrane" --user-data-dir="$work/user-data" "$work/app"
  KESTRANE_SCRIPT_RUNTIME= measure script-runtime "$kestrane" -e 0
  measure node "$node" -e 0
}

unset KESTRANE_SCRIPT_RUNTIME
echo "kestrane: $kestrane"
echo "node:     $node ($("$node" --version))"
echo "load:     $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
round
rm -f "$work"/*.times
for ((i = 0; i < rounds; i++)); do round; done
report_header "$rounds" node
for series in browser script-runtime node; do report "$series" node; done
