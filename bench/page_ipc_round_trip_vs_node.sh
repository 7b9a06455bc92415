#!/usr/bin/env bash
# Invoke round trips per second from a page's preload through a real renderer child to a main-process
# handler and back (ipcRenderer.invoke, the handler answering the value it got), side by side with Debian's
# node doing the same number of round trips of the same value through an in-process MessageChannel (one end
# echoes what it receives), and the ratio ours / node (1.00 = as fast as node; the target is at least 0.5).
# Both sides run in one round of the script, in turn, each measuring itself after a warm-up.
#
#   bench/page_ipc_round_trip_vs_node.sh [path/to/kestrane] [round trips, default 5000]
#
# A benchmark, not a test: it judges nothing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/timing.sh
source "$top/bench/timing.sh"
prepare_side_by_side "${1:-}"
round_trips=${2:-5000}

echo '{ "name": "page-ipc-benchmark", "main": "main.js" }' > "$work/app/package.json"
echo '<title>ipc</title><p>round trips' > "$work/app/page.html"
cat > "$work/app/main.js" << 'SCRIPT'
const path = require('path');
const { pathToFileURL } = require('url');
const { app, ipcMain, webContents } = require('kestrane');
ipcMain.handle('echo', (event, value) => value);
ipcMain.once('done', (event, perSecond) => {
  console.log(`invoke ${perSecond}`);
  app.quit();
});
app.whenReady().then(() => {
  const page = new webContents.WebContents({ preload: path.join(__dirname, 'preload.js') });
  page._loadURL(pathToFileURL(path.join(__dirname, 'page.html')).href, {});
});
SCRIPT
cat > "$work/app/preload.js" << SCRIPT
const { ipcRenderer } = require('kestrane');
const roundTrips = $round_trips;
const value = { a: 1, b: 'two', c: [1, 2, 3] };
(async () => {
  for (let i = 0; i < 200; i++) await ipcRenderer.invoke('echo', value);
  // A sandboxed page's preload has no performance clock: both sides time with Date.
  const start = Date.now();
  for (let i = 0; i < roundTrips; i++) await ipcRenderer.invoke('echo', value);
  ipcRenderer.send('done', Math.round(roundTrips / ((Date.now() - start) / 1000)));
})();
SCRIPT
cat > "$work/channel.js" << SCRIPT
const { MessageChannel } = require('worker_threads');
const roundTrips = $round_trips;
const value = { a: 1, b: 'two', c: [1, 2, 3] };
const { port1, port2 } = new MessageChannel();
port2.on('message', (received) => port2.postMessage(received));
const roundTrip = () => new Promise((resolve) => {
  port1.once('message', resolve);
  port1.postMessage(value);
});
(async () => {
  for (let i = 0; i < 200; i++) await roundTrip();
  const start = Date.now();
  for (let i = 0; i < roundTrips; i++) await roundTrip();
  console.log(\`invoke \${Math.round(roundTrips / ((Date.now() - start) / 1000))}\`);
  port1.close();
})();
SCRIPT

echo "kestrane: $kestrane"
echo "load:     $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
"$kestrane" --user-data-dir="$work/user-data" "$work/app" | grep '^invoke ' > "$work/ours.txt"
"$node" "$work/channel.js" > "$work/node.txt"
printf '%-8s %12s %12s %7s\n' value ours/s node/s ratio
join "$work/ours.txt" "$work/node.txt" | while read -r name ours theirs; do
  printf '%-8s %12s %12s %7.2f\n' "$name" "$ours" "$theirs" "$(echo "$ours / $theirs" | bc -l)"
done
