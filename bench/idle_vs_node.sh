#!/usr/bin/env bash
# The cost of waiting, against Debian's node, side by side: a script that sets one 1-second interval and
# ends it after 10 seconds. Three commands take turns in every round:
#   browser         kestrane running an application whose main script does that, then app.quit()
#   script-runtime  kestrane as a plain script runtime on the script, ending when its loop empties
#   node            node on the same script
# Prints the median wall and CPU (user + system) times and the ratios to node's: an idle application must
# cost what an idle node costs, not spin.
#
#   bench/idle_vs_node.sh [path/to/kestrane]
#
# The default executable is $KESTRANE_BUILD_DIR/src/app/kestrane (build/ by default): build it first.
# BENCH_ROUNDS (default 15) rounds, each about 30 seconds. A benchmark, not a test: it judges nothing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${BENCH_ROUNDS:-15}
# shellcheck source=bench/timing.sh
source "$top/bench/timing.sh"
prepare_side_by_side "${1:-}"
cat > "$work/app/idle.js" <<'IDLE'
// Ten ticks of a 1-second interval, then the callback that ends it.
module.exports = (done) => {
  let ticks = 0;
  const interval = setInterval(() => {
    if (++ticks < 10) return;
    clearInterval(interval);
    done();
  }, 1000);
};
IDLE
echo '{ "name": "idle-benchmark", "main": "main.js" }' > "$work/app/package.json"
echo "require('./idle.js')(() => require('kestrane').app.quit());" > "$work/app/main.js"
echo "require('./idle.js')(() => {});" > "$work/app/plain.js"


round() {
  measure browser "$kestrane" --user-data-dir="$work/user-data" "$work/app"
  KESTRANE_SCRIPT_RUNTIME= measure script-runtime "$kestrane" "$work/app/plain.js"
  measure node "$node" "$work/app/plain.js"
}

unset KESTRANE_SCRIPT_RUNTIME
echo "kestrane: $kestrane"
echo "node:     $node ($("$node" --version))"
echo "load:     $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
for ((i = 0; i < rounds; i++)); do round; done
report_header "$rounds" node
for series in browser script-runtime node; do report "$series" node; done
