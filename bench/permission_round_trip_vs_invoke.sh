#!/usr/bin/env bash
# Permission round trips per second against invoke round trips per second, in one run of the executable: a
# page's preload times invoke round trips to a main-process handler (ipcRenderer.invoke, the handler answering
# the value it got), then the page's main world times Notification.requestPermission() round trips to a
# session request handler that answers true at once. Both are one renderer-to-main-to-renderer round trip over
# the frame's pipe with one script call in the main process; the ratio is permission rate / invoke rate (the
# target is at least 0.85).
#
#   bench/permission_round_trip_vs_invoke.sh [path/to/kestrane] [round trips, default 5000]
#
# A benchmark, not a test: it judges nothing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/timing.sh
source "$top/bench/timing.sh"
prepare_side_by_side "${1:-}"
round_trips=${2:-5000}

echo '{ "name": "permission-benchmark", "main": "main.js" }' > "$work/app/package.json"
echo '<title>permissions</title><p>round trips' > "$work/app/page.html"
cat > "$work/app/main.js" << SCRIPT
const path = require('path');
const { pathToFileURL } = require('url');
const { app, ipcMain, session, webContents } = require('kestrane');
const roundTrips = $round_trips;
ipcMain.handle('echo', (event, value) => value);
app.whenReady().then(() => {
  session.sessionForPartition('').assignPermissionRequestHandler((page, permission, reply) => reply(true));
  const page = new webContents.WebContents({ preload: path.join(__dirname, 'preload.js') });
  ipcMain.once('done', async (event, invokes) => {
    const permissions = await page.mainFrame.runScript(\`(async () => {
      for (let i = 0; i < 200; i++) await Notification.requestPermission();
      const start = Date.now();
      for (let i = 0; i < \${roundTrips}; i++) await Notification.requestPermission();
      return Math.round(\${roundTrips} / ((Date.now() - start) / 1000));
    })()\`);
    console.log(\`invoke \${invokes}\`);
    console.log(\`permission \${permissions}\`);
    app.quit();
  });
  page._loadURL(pathToFileURL(path.join(__dirname, 'page.html')).href, {});
});
SCRIPT
cat > "$work/app/preload.js" << SCRIPT
const { ipcRenderer } = require('kestrane');
const roundTrips = $round_trips;
(async () => {
  for (let i = 0; i < 200; i++) await ipcRenderer.invoke('echo', 'granted');
  // A sandboxed page's preload has no performance clock: both sides time with Date.
  const start = Date.now();
  for (let i = 0; i < roundTrips; i++) await ipcRenderer.invoke('echo', 'granted');
  ipcRenderer.send('done', Math.round(roundTrips / ((Date.now() - start) / 1000)));
})();
SCRIPT

echo "kestrane: $kestrane"
echo "load:     $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
"$kestrane" --user-data-dir="$work/user-data" "$work/app" > "$work/out.txt"
invoke=$(awk '$1 == "invoke" { print $2 }' "$work/out.txt")
permission=$(awk '$1 == "permission" { print $2 }' "$work/out.txt")
printf '%-12s %12s\n' invoke/s "$invoke" permission/s "$permission"
printf '%-12s %12.2f\n' ratio "$(echo "$permission / $invoke" | bc -l)"
