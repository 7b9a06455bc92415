#!/usr/bin/env bash
# A new page in a fresh renderer child loading a small file document to its finish-load, against the same
# executable starting Node as a plain script runtime (KESTRANE_SCRIPT_RUNTIME= kestrane -e ""), side by side.
# Three commands take turns in every round:
#   browser         kestrane starts an application that quits once it is ready
#   browser+page    the same, but first it makes a page (through the test-only module), loads a small file
#                   document into it in a new renderer and waits for the main frame's finish-load
#   script-runtime  kestrane -e "" as a plain script runtime
# The page's cost is browser+page less browser; the last line gives it and its ratio to script-runtime's wall
# time (the target is within 1.5).
#
#   bench/page_load_vs_script_runtime.sh [path/to/kestrane]
#
# Needs a test build (the page controls). BENCH_ROUNDS (default 20) rounds after one unmeasured round. A
# benchmark, not a test: it judges nothing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${BENCH_ROUNDS:-20}
# shellcheck source=bench/timing.sh
source "$top/bench/timing.sh"
prepare_side_by_side "${1:-}"
mkdir "$work/page-app"
echo '{ "name": "page-benchmark-start", "main": "main.js" }' > "$work/app/package.json"
echo "const { app } = require('kestrane'); app.whenReady().then(() => app.quit());" > "$work/app/main.js"
echo '{ "name": "page-benchmark", "main": "main.js" }' > "$work/page-app/package.json"
echo '<title>small</title><p>A small document.<script>document.title</script>' > "$work/page-app/page.html"
cat > "$work/page-app/main.js" << 'SCRIPT'
const path = require('path');
const { pathToFileURL } = require('url');
const { app, testControls: controls } = require('kestrane');
app.whenReady().then(async () => {
  const id = controls.createPage();
  controls.loadPage(id, pathToFileURL(path.join(__dirname, 'page.html')).href);
  await controls.waitForPageLog(id, 'DidFinishLoad main');
  controls.closePage(id);
  app.quit();
});
SCRIPT

round() {
  measure browser "$kestrane" --user-data-dir="$work/user-data" "$work/app"
  KESTRANE_TEST_CONTROLS= measure browser+page "$kestrane" --user-data-dir="$work/user-data" "$work/page-app"
  KESTRANE_SCRIPT_RUNTIME= measure script-runtime "$kestrane" -e ""
}

unset KESTRANE_SCRIPT_RUNTIME KESTRANE_TEST_CONTROLS
echo "kestrane: $kestrane"
echo "load:     $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
round
rm -f "$work"/*.times
for ((i = 0; i < rounds; i++)); do round; done
report_header "$rounds" script-runtime
for series in browser browser+page script-runtime; do report "$series" script-runtime; done
awk -v p="$(median browser+page 1)" -v b="$(median browser 1)" -v s="$(median script-runtime 1)" 'BEGIN {
  printf "page in a fresh renderer: %.1f ms wall, %.3f of script-runtime\n", p - b, (p - b) / s }'
