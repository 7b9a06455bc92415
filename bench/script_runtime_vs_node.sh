#!/usr/bin/env bash
# Runs the same two scripts with kestrane in script-runtime mode and with Debian's node, side by side, and
# prints each one's mean wall time and the ratio kestrane / node (1.00 = as fast as node):
#   cpu   a CPU-bound script (number crunching, strings, JSON, sorting)
#   io    a script that waits on timers and immediates and writes, reads and removes files
#
#   bench/script_runtime_vs_node.sh [path/to/kestrane]
#
# The default executable is $KESTRANE_BUILD_DIR/src/app/kestrane (build/ by default): build it first. Uses
# hyperfine when it is installed, else a loop timed with `date +%s%N`. BENCH_RUNS (default 15) runs per
# command after BENCH_WARMUP (default 2) unmeasured ones. A benchmark, not a test: it judges nothing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kestrane=${1:-${KESTRANE_BUILD_DIR:-$top/build}/src/app/kestrane}
node=${NODE:-$(command -v node || true)}
runs=${BENCH_RUNS:-15}
warmup=${BENCH_WARMUP:-2}

[ -x "$kestrane" ] || { echo "no kestrane executable at $kestrane (build it, or pass its path)" >&2; exit 2; }
[ -n "$node" ] || { echo "no node on PATH (apt-get install nodejs)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/cpu.js" <<'EOF'
// About a second of plain script work: no I/O, no timers.
let primes = 0;
for (let n = 2; n < 2000000; n++) {
  let prime = true;
  for (let d = 2; d * d <= n; d++) if (n % d === 0) { prime = false; break; }
  if (prime) primes++;
}
const words = [];
for (let i = 0; i < 200000; i++) words.push((i * 2654435761 % 1000003).toString(36));
words.sort();
const json = JSON.stringify({ words, primes });
if (JSON.parse(json).primes !== 148933) throw new Error('wrong prime count');
EOF

cat > "$work/io.js" <<'EOF'
// Event-loop work, all at once: a timer heap of 50,000 timers, a chain of zero-delay timers, a chain of
// immediates, and small files written, read back and removed through the runtime's thread pool.
const fs = require('fs');
const path = require('path');
const os = require('os');
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrane-bench-'));
let pending = 4;
const done = () => { if (--pending === 0) fs.rmSync(dir, { recursive: true }); };

let fired = 0;
for (let i = 0; i < 50000; i++) setTimeout(() => { if (++fired === 50000) done(); }, i % 25);
let timers = 0;
(function nextTimer() { if (++timers < 200) setTimeout(nextTimer, 0); else done(); })();
let immediates = 0;
(function nextImmediate() { if (++immediates < 200000) setImmediate(nextImmediate); else done(); })();
let files = 0;
(function nextFile() {
  const file = path.join(dir, `f${files % 50}`);
  fs.writeFile(file, 'x'.repeat(4096), () => fs.readFile(file, () => {
    if (++files < 1000) nextFile(); else done();
  }));
})();
EOF

# shellcheck source=bench/timing.sh
source "$top/bench/timing.sh"

export KESTRANE_SCRIPT_RUNTIME=
echo "kestrane: $kestrane"
echo "node:     $node ($("$node" --version))"
echo "timing:   $timer, $runs runs after $warmup warm-up runs"
printf '%-6s %12s %12s %8s\n' script "kestrane ms" "node ms" ratio
for script in cpu io; do
  k=$(mean_ms "$kestrane" "$work/$script.js")
  n=$(mean_ms "$node" "$work/$script.js")
  printf '%-6s %12s %12s %8s\n' "$script" "$k" "$n" "$(awk -v k="$k" -v n="$n" 'BEGIN { printf "%.3f", k / n }')"
done
