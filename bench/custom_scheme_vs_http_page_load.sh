#!/usr/bin/env bash
# A page loading 1,000 resources of 100 bytes each, served side by side in one application run:
#   (a) as 1,000 <script src> elements in document order: from app:// (a text handler of the main script) and,
#       as the yardstick, from file:// (files on disk, read by the archive-aware file loader on the pool);
#   (b) as 1,000 fetch() calls started together and read: from app:// only, as pages may not fetch file:// URLs.
# Wall time from the load to the last script run (a, measured in the main process from the load call to the last
# script's console message) or to the last fetch read (b, measured in the page). Medians of BENCH_ROUNDS (default
# 20) rounds after one unmeasured round, per resource, and app:// over file:// for (a).
#
# The loopback HTTP series the comparison also wants is not run: pages have no network loads yet (an http:// load
# of a page fails with -302), so there is no page-side HTTP path to time.
#
#   bench/custom_scheme_vs_http_page_load.sh [path/to/kestrane]
#
# A benchmark, not a test: it judges nothing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kestrane=${1:-${KESTRANE_BUILD_DIR:-$top/build}/src/app/kestrane}
rounds=${BENCH_ROUNDS:-20}
[ -x "$kestrane" ] || { echo "no kestrane executable at $kestrane (build it, or pass its path)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app/files"
echo '{ "name": "custom-scheme-benchmark", "main": "main.js" }' > "$work/app/package.json"
cat > "$work/app/main.js" << 'SCRIPT'
'use strict';
const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');
const { app, schemes, webContents } = require('kestrane');

const count = 1000;
const rounds = Number(process.env.BENCH_ROUNDS);
// 100 bytes: a script that counts itself, padded with a comment.
const body = (i) => {
  const text = `window.n=(window.n||0)+1;if(window.n===${count})console.log('last');//`;
  return text + 'x'.repeat(100 - text.length);
};
schemes.grantSchemePrivileges([{ scheme: 'app', privileges: { standard: true, supportFetchAPI: true } }]);
const files = path.join(__dirname, 'files');
for (let i = 0; i < count; i++) fs.writeFileSync(path.join(files, `r${i}.js`), body(i));
const tags = (base) => Array.from({ length: count }, (_, i) => `<script src="${base}r${i}.js"></script>`).join('');
fs.writeFileSync(path.join(files, 'scripts.html'), tags(''));
const fetchPage = '<script>const start=performance.now();Promise.all(Array.from({length:' + count +
  '},(_, i)=>fetch("app://h/r"+i+".js").then((r)=>r.text()))).then(()=>console.log("fetched "+' +
  '(performance.now()-start)))</script>';

function once(page, url, test) {
  return new Promise((resolve) => {
    const started = process.hrtime.bigint();
    const listener = (event, level, message) => {
      const seen = test(message);
      if (seen === undefined) return;
      page.removeListener('console-message', listener);
      resolve(seen === null ? Number(process.hrtime.bigint() - started) / 1e6 : seen);
    };
    page.on('console-message', listener);
    page._loadURL(url, {});
  });
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

app.whenReady().then(async () => {
  const page = new webContents.WebContents({});
  page.session.schemeHandlers.serveSchemeWithText('app', (request, answer) => {
    const name = new URL(request.url).pathname.slice(1);
    if (name === 'scripts.html') return answer({ mediaType: 'text/html', data: tags('app://h/') });
    if (name === 'fetch.html') return answer({ mediaType: 'text/html', data: fetchPage });
    return answer({ mediaType: 'text/javascript', data: body(Number(name.slice(1, -3))) });
  });
  const series = { 'app scripts': [], 'file scripts': [], 'app fetches': [] };
  for (let round = 0; round <= rounds; round++) {
    const results = [
      ['app scripts', await once(page, 'app://h/scripts.html', (m) => (m === 'last' ? null : undefined))],
      ['file scripts', await once(page, pathToFileURL(path.join(files, 'scripts.html')).href,
                                  (m) => (m === 'last' ? null : undefined))],
      ['app fetches', await once(page, 'app://h/fetch.html',
                                 (m) => (m.startsWith('fetched ') ? Number(m.slice(8)) : undefined))],
    ];
    if (round === 0) continue;  // unmeasured
    for (const [name, ms] of results) series[name].push(ms);
  }
  for (const [name, values] of Object.entries(series)) {
    const ms = median(values);
    console.log(`${name.padEnd(13)} median ${ms.toFixed(1)} ms, ${(ms * 1000 / count).toFixed(1)} µs per resource`);
  }
  console.log(`app/file scripts ratio ${(median(series['app scripts']) / median(series['file scripts'])).toFixed(2)}`);
  app.quit();
});
SCRIPT
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
BENCH_ROUNDS=$rounds env -u KESTRANE_SCRIPT_RUNTIME "$kestrane" --user-data-dir="$work/user-data" "$work/app"
