#!/usr/bin/env bash
# Event-loop work of a main script against the same work under Debian's node, side by side: 100,000 chained
# immediates, 1,000 chained zero-delay timeouts, 500,000 awaited promises and 8,000 chained fs.stat calls,
# one after the other. Three commands take turns in every round:
#   browser         kestrane running an application whose main script does the work, then app.quit()
#   script-runtime  kestrane as a plain script runtime on the work, ending when its loop empties
#   node            node on the same work, ending when its loop empties
# Prints the median wall and CPU (user + system) times and the ratios to node's (1.00 = as costly as node).
#
#   bench/event_loop_vs_node.sh [path/to/kestrane]
#
# The default executable is $KESTRANE_BUILD_DIR/src/app/kestrane (build/ by default): build it first.
# BENCH_ROUNDS (default 15) rounds after one unmeasured round. A benchmark, not a test: it judges nothing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${BENCH_ROUNDS:-15}
# shellcheck source=bench/timing.sh
source "$top/bench/timing.sh"
prepare_side_by_side "${1:-}"

cat > "$work/app/work.js" <<'WORK'
// The work, as a function of the callback that ends it.
const fs = require('fs');

function chain(count, step, done) {
  let left = count;
  (function next() { if (left-- > 0) step(next); else done(); })();
}

module.exports = (done) => {
  chain(100000, (next) => setImmediate(next), () =>
    chain(1000, (next) => setTimeout(next, 0), async () => {
      let sum = 0;
      for (let i = 0; i < 500000; i++) sum += await Promise.resolve(i);
      if (sum !== 124999750000) throw new Error(`wrong sum ${sum}`);
      chain(8000, (next) => fs.stat(__filename, (error) => { if (error) throw error; next(); }), done);
    }));
};
WORK
echo '{ "name": "event-loop-benchmark", "main": "main.js" }' > "$work/app/package.json"
echo "require('./work.js')(() => require('kestrane').app.quit());" > "$work/app/main.js"
echo "require('./work.js')(() => {});" > "$work/app/plain.js"


round() {
  KESTRANE_SCRIPT_RUNTIME= measure script-runtime "$kestrane" "$work/app/plain.js"
  measure node "$node" "$work/app/plain.js"
  measure browser "$kestrane" --user-data-dir="$work/user-data" "$work/app"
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
