#!/usr/bin/env bash
# The net module's requests against Node's own HTTP client, in one main-process run, against one Node server in
# a process of its own:
#   small   1,000 sequential GETs of a short body: makeHttpRequest (create, head, `data` resumed, `finished`)
#           against http.get over a keep-alive agent with one socket
#   large   one GET of 100 MB, each chunk copied into a Buffer (resumed at once) against the same with http.get
# Each round runs both clients one after the other; prints the medians over the rounds and the ratios
# request/Node (below 1.00: the request is faster).
#
#   bench/script_request_vs_node_http.sh [path/to/kestrane]
#
# The default executable is $KESTRANE_BUILD_DIR/src/app/kestrane (build/ by default): build it first.
# BENCH_ROUNDS (default 10) rounds after one unmeasured round. A benchmark, not a test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${BENCH_ROUNDS:-10}
# shellcheck source=bench/timing.sh
source "$top/bench/timing.sh"
prepare_side_by_side "${1:-}"

cat > "$work/server.js" <<'SERVER'
// Answers /small with a short text and /large with 100 MB, then prints its port.
const http = require('http');
const large = Buffer.alloc(100 * 1000 * 1000, 97);
const server = http.createServer((request, response) => {
  if (request.url === '/large') {
    response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': large.length });
    return response.end(large);
  }
  response.writeHead(200, { 'Content-Type': 'text/plain', 'Content-Length': 5 });
  response.end('small');
});
server.keepAliveTimeout = 60000;
server.listen(0, '127.0.0.1', () => console.log(server.address().port));
SERVER

echo '{ "name": "script-request-benchmark", "main": "main.js" }' > "$work/app/package.json"
cat > "$work/app/main.js" <<'MAIN'
// ROUNDS + 1 rounds (the first unmeasured) of both clients; prints one JSON line of the medians.
const http = require('http');
const { app, net } = require('kestrane');
const [port, rounds] = [Number(process.env.PORT), Number(process.env.ROUNDS)];
const base = `http://127.0.0.1:${port}`;

function viaRequest(path) {
  return new Promise((resolve, reject) => {
    const request = net.makeHttpRequest({ href: base + path });
    let bytes = 0;
    request.on('data', (event, chunk, resume) => { bytes += chunk.length; resume(); });
    request.on('finished', () => resolve(bytes));
    request.on('failure', (event, error) => reject(new Error(error)));
  });
}

const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
function viaNode(path) {
  return new Promise((resolve, reject) => {
    http.get(base + path, { agent }, (response) => {
      let bytes = 0;
      response.on('data', (chunk) => { bytes += Buffer.from(chunk).length; });
      response.on('end', () => resolve(bytes));
    }).on('error', reject);
  });
}

async function time(work) {
  const start = process.hrtime.bigint();
  await work();
  return Number(process.hrtime.bigint() - start) / 1e6;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

app.whenReady().then(async () => {
  const series = { requestSmall: [], requestLarge: [], nodeSmall: [], nodeLarge: [] };
  for (let round = 0; round <= rounds; round++) {
    const results = {
      requestSmall: await time(async () => { for (let i = 0; i < 1000; i++) await viaRequest('/small'); }),
      requestLarge: await time(() => viaRequest('/large')),
      nodeSmall: await time(async () => { for (let i = 0; i < 1000; i++) await viaNode('/small'); }),
      nodeLarge: await time(() => viaNode('/large')),
    };
    if (round === 0) continue;
    for (const key of Object.keys(series)) series[key].push(results[key]);
  }
  const medians = Object.fromEntries(Object.entries(series).map(([key, values]) => [key, median(values)]));
  console.log(JSON.stringify(medians));
  app.quit();
}).catch((error) => { console.error(error); app.exit(1); });
MAIN

unset KESTRANE_SCRIPT_RUNTIME
echo "kestrane: $kestrane"
echo "node:     $node ($("$node" --version))"
echo "load:     $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
coproc SERVER { exec "$node" "$work/server.js"; }
server_pid=$SERVER_PID
trap 'kill "$server_pid" 2> /dev/null; rm -rf "$work"' EXIT
read -r port <&"${SERVER[0]}"
line=$(PORT=$port ROUNDS=$rounds "$kestrane" --user-data-dir="$work/user-data" "$work/app" | tail -1)
"$node" -e '
  const m = JSON.parse(process.argv[1]);
  const f = (v) => v.toFixed(1).padStart(9);
  console.log(`medians of ${process.argv[2]} rounds (ms)      request      node   ratio`);
  console.log(`1,000 sequential small GETs    ${f(m.requestSmall)} ${f(m.nodeSmall)}   ${(m.requestSmall / m.nodeSmall).toFixed(2)}`);
  console.log(`one GET of 100 MB              ${f(m.requestLarge)} ${f(m.nodeLarge)}   ${(m.requestLarge / m.nodeLarge).toFixed(2)}`);
' "$line" "$rounds"
