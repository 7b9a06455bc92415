#!/usr/bin/env bash
# A DOM workload in kestrane and in headless chromium, side by side in one run, timed inside the page by
# performance.now(), phase by phase:
#   build      a 10,000-row table made with createElement and appended
#   query      querySelectorAll of its cells (three selectors)
#   toggle     a class toggled on every row
#   replace    the table replaced through innerHTML (the parser's share)
#   dispatch   100,000 events dispatched at the leaf of a three-level tree with a listener on each level
#   timers     10,000 timers of no delay, until the last has run
# The rounds alternate the two browsers; the last lines give the medians and kestrane's ratios to chromium's
# (the target: within 3x in total).
#
#   bench/page_scripts_vs_chromium.sh [path/to/kestrane]
#
# BENCH_ROUNDS (default 5) rounds. A benchmark, not a test: it judges nothing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${BENCH_ROUNDS:-5}
kestrane=${1:-${KESTRANE_BUILD_DIR:-$top/build}/src/app/kestrane}
[ -x "$kestrane" ] || { echo "no kestrane executable at $kestrane (build it, or pass its path)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/app"

cat > "$work/page.html" << 'PAGE'
<!doctype html><title>bench</title><body><script>
// Well after the load, so that the load does not share the time.
window.addEventListener('load', () => setTimeout(async () => {
  const times = {};
  let start = performance.now();
  const lap = (name) => {
    const now = performance.now();
    times[name] = now - start;
    start = now;
  };
  const table = document.createElement('table');
  for (let i = 0; i < 10000; i++) {
    const row = document.createElement('tr');
    row.className = i % 2 ? 'odd' : 'even';
    for (let j = 0; j < 3; j++) {
      const cell = document.createElement('td');
      cell.textContent = 'cell ' + i + ' ' + j;
      row.appendChild(cell);
    }
    table.appendChild(row);
  }
  document.body.appendChild(table);
  lap('build');
  let found = 0;
  for (const selector of ['td', 'tr.odd > td', 'table tr:nth-child(2n+1) td:first-child']) {
    found += document.querySelectorAll(selector).length;
  }
  lap('query');
  for (const row of table.querySelectorAll('tr')) row.classList.toggle('marked');
  lap('toggle');
  let html = '';
  for (let i = 0; i < 10000; i++) html += '<tr><td>new ' + i + '</td><td>b</td><td>c</td></tr>';
  table.innerHTML = html;
  lap('replace');
  const outer = document.createElement('div');
  const middle = outer.appendChild(document.createElement('div'));
  const inner = middle.appendChild(document.createElement('span'));
  document.body.appendChild(outer);
  let heard = 0;
  for (const node of [outer, middle, inner]) node.addEventListener('ping', () => heard++);
  for (let i = 0; i < 100000; i++) inner.dispatchEvent(new Event('ping', { bubbles: true }));
  lap('dispatch');
  await new Promise((resolve) => {
    let left = 10000;
    for (let i = 0; i < 10000; i++) setTimeout(() => { if (--left === 0) resolve(); }, 0);
  });
  lap('timers');
  times.total = Object.values(times).reduce((a, b) => a + b, 0);
  // The counts make sure each browser did the whole work.
  console.log('bench:' + JSON.stringify({ ...times, found, heard }));
}, 500));
</script>
PAGE

echo '{ "name": "page-scripts-benchmark", "main": "main.js" }' > "$work/app/package.json"
cat > "$work/app/main.js" << 'SCRIPT'
const { pathToFileURL } = require('url');
const { app, BrowserWindow } = require('kestrane');
app.whenReady().then(async () => {
  const win = new BrowserWindow({ show: false, width: 800, height: 600 });
  const figures = new Promise((resolve) => win.webContents.on('console-message', (event, level, message) => {
    if (message.startsWith('bench:')) resolve(JSON.parse(message.slice(6)));
  }));
  win.webContents._loadURL(pathToFileURL(process.argv[process.argv.length - 1]).href, {});
  console.log(JSON.stringify(await figures));
  app.quit();
});
SCRIPT

python3 - "$kestrane" "$work" "$rounds" "$top" << 'DRIVER'
import json, os, statistics, subprocess, sys, tempfile, time
kestrane, work, rounds, top = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
sys.path.insert(0, os.path.join(top, 'tests', 'web'))
import run  # the reference harness's chromium driver
page = 'file://' + os.path.join(work, 'page.html')

def kestrane_round():
    env = dict(os.environ)
    env.pop('KESTRANE_SCRIPT_RUNTIME', None)
    out = subprocess.run([kestrane, '--user-data-dir=' + os.path.join(work, 'user-data'), os.path.join(work, 'app'),
                          os.path.join(work, 'page.html')], env=env, capture_output=True, text=True, timeout=600)
    for line in out.stdout.splitlines():
        if line.startswith('{'):
            return json.loads(line)
    raise RuntimeError('kestrane gave no figures: ' + out.stdout + out.stderr)

def chromium_round(browser):
    target = browser.send('Target.createTarget', {'url': 'about:blank'})['targetId']
    session = browser.send('Target.attachToTarget', {'targetId': target, 'flatten': True})['sessionId']
    figures = {}
    def listen(method, params):
        if method == 'Runtime.consoleAPICalled':
            text = str(params['args'][0].get('value', ''))
            if text.startswith('bench:'):
                figures.update(json.loads(text[6:]))
    with browser.lock:
        browser.listeners[session] = listen
    browser.send('Runtime.enable', session=session)
    browser.send('Page.navigate', {'url': page}, session)
    deadline = time.monotonic() + 300
    while 'total' not in figures and time.monotonic() < deadline:
        time.sleep(0.01)
    browser.send('Target.closeTarget', {'targetId': target})
    if 'total' not in figures:
        raise RuntimeError('chromium gave no figures')
    return figures

with tempfile.TemporaryDirectory() as profile:
    browser = run.Chromium(profile)
    chromium_round(browser)  # unmeasured
    kestrane_round()
    ours, theirs = [], []
    for _ in range(rounds):
        ours.append(kestrane_round())
        theirs.append(chromium_round(browser))
    browser.close()
print(f'load: {open("/proc/loadavg").read().split()[:3]} on {os.cpu_count()} processors; {rounds} rounds')
print(f'{"":12} {"kestrane ms":>12} {"chromium ms":>12} {"ratio":>7}')
for key in ('build', 'query', 'toggle', 'replace', 'dispatch', 'timers', 'total'):
    k = statistics.median(r[key] for r in ours)
    c = statistics.median(r[key] for r in theirs)
    print(f'{key:12} {k:12.1f} {c:12.1f} {k / c:7.2f}')
print(f'counts: kestrane {ours[0]["found"]} cells, {ours[0]["heard"]} events; chromium {theirs[0]["found"]}, {theirs[0]["heard"]}')
print('target: total within 3x')
DRIVER
