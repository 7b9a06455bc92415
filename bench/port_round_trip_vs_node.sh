#!/usr/bin/env bash
# Round trips per second of four values through a message port between two of our processes (each end
# deserializes and serializes again), side by side with Debian's node echoing the same values between two
# threads through a worker_threads MessagePort, and the ratio ours / node (1.00 = as fast as node).
#
#   bench/port_round_trip_vs_node.sh [round trips per value, default 2000]
#
# Build bench/port_round_trip_benchmark first ($KESTRANE_BUILD_DIR, build/ by default). A benchmark, not a
# test: it judges nothing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bench=${KESTRANE_BUILD_DIR:-$top/build}/bench/port_round_trip_benchmark
node=${NODE:-$(command -v node || true)}
round_trips=${1:-2000}
[ -x "$bench" ] || { echo "no benchmark at $bench (build port_round_trip_benchmark)" >&2; exit 2; }
[ -n "$node" ] || { echo "no node on PATH (apt-get install nodejs)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/echo.js" <<'SCRIPT'
const { Worker, MessageChannel, isMainThread, workerData } = require('worker_threads');
if (!isMainThread) {
  // postMessage clones: the worker's end receives a copy and sends a copy back.
  workerData.port.on('message', (value) => workerData.port.postMessage(value));
  return;
}
const roundTrips = Number(process.argv[2]);
const values = [
  ['small-object', () => ({ a: 1, b: 'two', c: [1, 2, 3], d: { e: true } })],
  ['string-64KiB', () => 'x'.repeat(65536)],
  ['arraybuffer-1MiB', () => new ArrayBuffer(1 << 20)],
  ['1000-small-objects', () => Array.from({ length: 1000 }, (_, i) => ({ i, s: 'v' + i, f: i / 3 }))],
];
const { port1, port2 } = new MessageChannel();
const worker = new Worker(__filename, { workerData: { port: port2 }, transferList: [port2] });
(async () => {
  for (const [name, make] of values) {
    await new Promise((done) => {
      let remaining = roundTrips;
      const start = process.hrtime.bigint();
      port1.on('message', function onMessage(value) {
        if (--remaining === 0) {
          port1.off('message', onMessage);
          const seconds = Number(process.hrtime.bigint() - start) / 1e9;
          console.log(`${name} ${Math.round(roundTrips / seconds)}`);
          done();
          return;
        }
        port1.postMessage(value);
      });
      port1.postMessage(make());
    });
  }
  port1.close();
  worker.terminate();
})();
SCRIPT

"$bench" "$round_trips" > "$work/ours.txt"
"$node" "$work/echo.js" "$round_trips" > "$work/node.txt"
printf '%-20s %12s %12s %7s\n' value ours/s node/s ratio
join "$work/ours.txt" "$work/node.txt" | while read -r name ours theirs; do
  printf '%-20s %12s %12s %7.2f\n' "$name" "$ours" "$theirs" "$(echo "$ours / $theirs" | bc -l)"
done
