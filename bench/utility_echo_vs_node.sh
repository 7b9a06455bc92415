#!/usr/bin/env bash
# Round trips per second of a 1 KiB value between the main script and a utility child that echoes it through
# its parent port, side by side with Debian's node doing the same with a child_process.fork child and
# serialization 'advanced', in one run, and the ratio ours / node (1.00 = as fast as node).
#
#   bench/utility_echo_vs_node.sh [round trips, default 10000]
#
# Build the executable first ($KESTRANE_BUILD_DIR, build/ by default). A benchmark, not a test: it judges
# nothing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kestrane=${KESTRANE_BUILD_DIR:-$top/build}/src/app/kestrane
node=${NODE:-$(command -v node || true)}
round_trips=${1:-10000}
[ -x "$kestrane" ] || { echo "no executable at $kestrane (build kestrane)" >&2; exit 2; }
[ -n "$node" ] || { echo "no node on PATH (apt-get install nodejs)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/app"
echo '{ "name": "utility_echo_benchmark", "main": "main.js" }' > "$work/app/package.json"
cat > "$work/app/child.js" <<'SCRIPT'
const { parentPort } = require('kestrane');
parentPort.on('message', ({ data }) => parentPort.postMessage(data));
parentPort.start();
SCRIPT
cat > "$work/app/main.js" <<'SCRIPT'
const path = require('path');
const { app, utilityProcess } = require('kestrane');
const roundTrips = Number(process.env.ROUND_TRIPS);
const payload = 'x'.repeat(1024);
app.whenReady().then(() => {
  const child = utilityProcess.fork(path.join(__dirname, 'child.js'));
  child.once('spawn', () => {
    // One round trip first, so that the child's start-up is not measured.
    child.once('message', () => {
      let remaining = roundTrips;
      const start = process.hrtime.bigint();
      child.on('message', () => {
        if (--remaining > 0) return child.postMessage(payload);
        const seconds = Number(process.hrtime.bigint() - start) / 1e9;
        console.log(Math.round(roundTrips / seconds));
        child.kill();
        app.quit();
      });
      child.postMessage(payload);
    });
    child.postMessage(payload);
  });
});
SCRIPT
cat > "$work/node_child.js" <<'SCRIPT'
process.on('message', (value) => process.send(value));
SCRIPT
cat > "$work/node_main.js" <<'SCRIPT'
const { fork } = require('child_process');
const path = require('path');
const roundTrips = Number(process.env.ROUND_TRIPS);
const payload = 'x'.repeat(1024);
const child = fork(path.join(__dirname, 'node_child.js'), [], { serialization: 'advanced' });
child.once('message', () => {
  let remaining = roundTrips;
  const start = process.hrtime.bigint();
  child.on('message', () => {
    if (--remaining > 0) return child.send(payload);
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    console.log(Math.round(roundTrips / seconds));
    child.kill();
  });
  child.send(payload);
});
child.send(payload);
SCRIPT

ours=$(ROUND_TRIPS=$round_trips "$kestrane" --user-data-dir="$work/user-data" "$work/app" | tail -1)
theirs=$(ROUND_TRIPS=$round_trips "$node" "$work/node_main.js" | tail -1)
printf '%-28s %12s %12s %7s\n' "$round_trips round trips, 1 KiB" ours/s node/s ratio
printf '%-28s %12s %12s %7.2f\n' "parent port / fork advanced" "$ours" "$theirs" "$(echo "$ours / $theirs" | bc -l)"
