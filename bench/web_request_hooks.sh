#!/usr/bin/env bash
# A page loading 1,000 <script src> of 100 bytes each, in document order, from a loopback Node HTTP server that runs
# in a process of its own, in three series side by side in one application run:
#   (a) no listener on the session's request hooks;
#   (b) one interceptStart answering {} at once;
#   (c) all eight listeners, the three blocking ones answering {} at once.
# Wall time from the load call to the last script's console message, in the main process. Medians of BENCH_ROUNDS
# (default 20) rounds after one unmeasured round, per script, and the ratios (b)/(a) and (c)/(a).
#
# Only the plain mode is run: the network service has no trusted header client yet, so there is no header-client
# series to time.
#
#   bench/web_request_hooks.sh [path/to/kestrane]
#
# A benchmark, not a test: it judges nothing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kestrane=${1:-${KESTRANE_BUILD_DIR:-$top/build}/src/app/kestrane}
rounds=${BENCH_ROUNDS:-20}
[ -x "$kestrane" ] || { echo "no kestrane executable at $kestrane (build it, or pass its path)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app"
echo '{ "name": "web-request-hooks-benchmark", "main": "main.js" }' > "$work/app/package.json"
cat > "$work/app/server.js" << 'SCRIPT'
'use strict';
// The loopback server, in a process of its own: its port goes to the parent as the first message.
const http = require('http');
const count = 1000;
const body = () => {
  const text = `window.n=(window.n||0)+1;if(window.n===${count})console.log('last');//`;
  return text + 'x'.repeat(100 - text.length);
};
const page = Array.from({ length: count }, (_, i) => `<script src="/r${i}.js"></script>`).join('');
const server = http.createServer((request, response) => {
  if (request.url === '/scripts.html') {
    response.writeHead(200, { 'content-type': 'text/html' });
    return response.end(page);
  }
  response.writeHead(200, { 'content-type': 'text/javascript' });
  response.end(body());
});
server.keepAliveTimeout = 60000;
server.listen(0, '127.0.0.1', () => process.send(server.address().port));
SCRIPT
cat > "$work/app/main.js" << 'SCRIPT'
'use strict';
const { fork } = require('child_process');
const path = require('path');
const { app, session, webContents } = require('kestrane');

const count = 1000;
const rounds = Number(process.env.BENCH_ROUNDS);

function once(page, url) {
  return new Promise((resolve) => {
    const started = process.hrtime.bigint();
    const listener = (event, level, message) => {
      if (message !== 'last') return;
      page.removeListener('console-message', listener);
      resolve(Number(process.hrtime.bigint() - started) / 1e6);
    };
    page.on('console-message', listener);
    page._loadURL(url, {});
  });
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const blocking = ['interceptStart', 'interceptHeaders', 'interceptResponse'];
const reporting = ['watchHeadersSent', 'watchRedirect', 'watchResponseBegin', 'watchFailure', 'watchFinish'];

app.whenReady().then(async () => {
  const server = fork(path.join(__dirname, 'server.js'), [], { execPath: process.execPath,
                                                              env: { ...process.env, KESTRANE_SCRIPT_RUNTIME: '' } });
  const port = await new Promise((resolve) => server.once('message', resolve));
  const url = `http://127.0.0.1:${port}/scripts.html`;
  const hooks = session.sessionForPartition('').requestHooks;
  const answer = (details, done) => done({});
  const configure = {
    '(a) none': () => [...blocking, ...reporting].forEach((name) => hooks[name](null)),
    '(b) start': () => hooks.interceptStart(answer),
    '(c) all eight': () => {
      blocking.forEach((name) => hooks[name](answer));
      reporting.forEach((name) => hooks[name](() => {}));
    },
  };
  const page = new webContents.WebContents({});
  const series = Object.fromEntries(Object.keys(configure).map((name) => [name, []]));
  for (let round = 0; round <= rounds; round++) {
    for (const [name, setUp] of Object.entries(configure)) {
      configure['(a) none']();
      setUp();
      const ms = await once(page, url);
      if (round > 0) series[name].push(ms);  // the first round is unmeasured
    }
  }
  configure['(a) none']();
  const base = median(series['(a) none']);
  for (const [name, values] of Object.entries(series)) {
    const ms = median(values);
    console.log(`${name.padEnd(14)} median ${ms.toFixed(1)} ms, ${(ms * 1000 / count).toFixed(1)} µs per script, ` +
                `ratio to (a) ${(ms / base).toFixed(2)}`);
  }
  server.kill();
  app.quit();
});
SCRIPT
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
BENCH_ROUNDS=$rounds env -u KESTRANE_SCRIPT_RUNTIME "$kestrane" --user-data-dir="$work/user-data" "$work/app"
