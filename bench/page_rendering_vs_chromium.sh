#!/usr/bin/env bash
# A styled page of 2,000 elements (cards of a header, chips and text in flex rows) in kestrane and in headless
# chromium, side by side in one run, at an 800x600 viewport:
#   load+paint   from the navigation's start to the load event and one picture of the page (capturePage in
#                kestrane, Page.captureScreenshot in chromium), timed by the driver
#   restyle      100 style changes in the page, each followed by a forced layout (offsetHeight), timed by the
#                page itself
# The rounds alternate the two browsers; the last lines give the medians and kestrane's ratios to chromium's
# (the targets: within 2x and 3x).
#
#   bench/page_rendering_vs_chromium.sh [path/to/kestrane]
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

python3 - "$work/page.html" << 'PAGE'
import sys
cards = []
for i in range(200):
    chips = ''.join(f'<span class="chip c{j}">tag {j}</span>' for j in range(4))
    cards.append(f'<div class="card"><div class="head"><b>Card {i}</b><i>#{i}</i></div>'
                 f'<div class="chips">{chips}</div><p>Some words of text for card {i}.</p></div>')
open(sys.argv[1], 'w').write('''<!doctype html><title>bench</title><style>
body { margin: 0; font-family: 'DejaVu Sans', sans-serif; background: #f4f4f8; }
.grid { display: flex; flex-wrap: wrap; gap: 12px; padding: 12px; }
.card { width: 240px; background: white; border: 1px solid #ddd; border-radius: 8px; padding: 8px; }
.head { display: flex; justify-content: space-between; color: #235; }
.chips { display: flex; gap: 4px; margin: 6px 0; }
.chip { padding: 2px 6px; border-radius: 6px; background: #2a6; color: white; font-size: 12px; }
.c1 { background: #26a; } .c2 { background: #a62; } .c3 { background: #a26; }
p { margin: 0; font-size: 13px; color: #444; }
</style><div class="grid">''' + ''.join(cards) + '''</div><script>
// Well after the load, so that the load and its paint are timed without it.
window.addEventListener('load', () => setTimeout(() => {
  const card = document.querySelector('.card');
  const start = performance.now();
  for (let i = 0; i < 100; i++) {
    card.style.width = (200 + i) + 'px';
    void card.offsetHeight;
  }
  console.log('bench:' + JSON.stringify({ restyle: performance.now() - start }));
}, 2000));
</script>''')
PAGE

echo '{ "name": "page-rendering-benchmark", "main": "main.js" }' > "$work/app/package.json"
cat > "$work/app/main.js" << 'SCRIPT'
const { pathToFileURL } = require('url');
const { app, BrowserWindow } = require('kestrane');
app.whenReady().then(async () => {
  const win = new BrowserWindow({ show: false, width: 800, height: 600 });
  win.setContentSize(800, 600);
  const restyle = new Promise((resolve) => win.webContents.on('console-message', (event, level, message) => {
    if (message.startsWith('bench:')) resolve(JSON.parse(message.slice(6)).restyle);
  }));
  const start = process.hrtime.bigint();
  const loaded = new Promise((resolve) => win.webContents.once('did-finish-load', resolve));
  win.webContents._loadURL(pathToFileURL(process.argv[process.argv.length - 1]).href, {});
  await loaded;
  await win.webContents.capturePage();
  const loadPaint = Number(process.hrtime.bigint() - start) / 1e6;
  console.log(JSON.stringify({ loadPaint, restyle: await restyle }));
  app.quit();
});
SCRIPT

python3 - "$kestrane" "$work" "$rounds" "$top" << 'DRIVER'
import json, os, statistics, subprocess, sys, tempfile, threading, time
kestrane, work, rounds, top = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
sys.path.insert(0, os.path.join(top, 'tests', 'web'))
import run  # the reference harness's chromium driver
page = 'file://' + os.path.join(work, 'page.html')

def kestrane_round():
    env = dict(os.environ)
    env.pop('KESTRANE_SCRIPT_RUNTIME', None)
    out = subprocess.run([kestrane, '--user-data-dir=' + os.path.join(work, 'user-data'), os.path.join(work, 'app'),
                          os.path.join(work, 'page.html')], env=env, capture_output=True, text=True, timeout=120)
    for line in out.stdout.splitlines():
        if line.startswith('{'):
            return json.loads(line)
    raise RuntimeError('kestrane gave no figures: ' + out.stdout + out.stderr)

def chromium_round(browser):
    target = browser.send('Target.createTarget', {'url': 'about:blank'})['targetId']
    session = browser.send('Target.attachToTarget', {'targetId': target, 'flatten': True})['sessionId']
    loaded, figures = threading.Event(), {}
    def listen(method, params):
        if method == 'Page.loadEventFired':
            loaded.set()
        elif method == 'Runtime.consoleAPICalled':
            text = str(params['args'][0].get('value', ''))
            if text.startswith('bench:'):
                figures.update(json.loads(text[6:]))
    with browser.lock:
        browser.listeners[session] = listen
    browser.send('Page.enable', session=session)
    browser.send('Runtime.enable', session=session)
    browser.send('Emulation.setDeviceMetricsOverride', {'width': 800, 'height': 600, 'deviceScaleFactor': 1,
                                                         'mobile': False}, session)
    start = time.monotonic()
    browser.send('Page.navigate', {'url': page}, session)
    loaded.wait(60)
    browser.send('Page.captureScreenshot', {'format': 'png'}, session)
    figures['loadPaint'] = (time.monotonic() - start) * 1000
    while 'restyle' not in figures:
        time.sleep(0.01)
    browser.send('Target.closeTarget', {'targetId': target})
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
print(f'{"":12} {"kestrane ms":>12} {"chromium ms":>12} {"ratio":>7} {"target":>7}')
for key, target in (('loadPaint', 2), ('restyle', 3)):
    k = statistics.median(r[key] for r in ours)
    c = statistics.median(r[key] for r in theirs)
    print(f'{key:12} {k:12.1f} {c:12.1f} {k / c:7.2f} {target:7}')
DRIVER
