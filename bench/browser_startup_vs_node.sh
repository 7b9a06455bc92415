#!/usr/bin/env bash
# Start-up and shut-down of the main process against Debian's node, side by side: kestrane starts, runs an
# application whose main script ends the application at once, and shuts down; node runs a one-line script.
# Prints each one's mean wall time and the ratio kestrane / node (1.00 = as fast as node).
#
#   bench/browser_startup_vs_node.sh [path/to/kestrane]
#
# The default executable is $KESTRANE_BUILD_DIR/src/app/kestrane (build/ by default): build it first.
# BENCH_RUNS (default 30) runs per command after BENCH_WARMUP (default 3) unmeasured ones. A benchmark, not a
# test: it judges nothing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kestrane=${1:-${KESTRANE_BUILD_DIR:-$top/build}/src/app/kestrane}
node=${NODE:-$(command -v node || true)}
runs=${BENCH_RUNS:-30}
warmup=${BENCH_WARMUP:-3}

[ -x "$kestrane" ] || { echo "no kestrane executable at $kestrane (build it, or pass its path)" >&2; exit 2; }
[ -n "$node" ] || { echo "no node on PATH (apt-get install nodejs)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/app" "$work/user-data"
echo '{ "name": "startup-benchmark", "main": "main.js" }' > "$work/app/package.json"
echo "require('kestrane').app.quit();" > "$work/app/main.js"

# shellcheck source=bench/timing.sh
source "$top/bench/timing.sh"

unset KESTRANE_SCRIPT_RUNTIME
echo "kestrane: $kestrane"
echo "node:     $node ($("$node" --version))"
echo "timing:   $timer, $runs runs after $warmup warm-up runs"
k=$(mean_ms "$kestrane" --user-data-dir="$work/user-data" "$work/app")
n=$(mean_ms "$node" -e "require('path')")
printf '%-22s %10s ms\n' "kestrane (start, quit)" "$k" "node -e" "$n"
printf '%-22s %10s\n' "ratio" "$(awk -v k="$k" -v n="$n" 'BEGIN { printf "%.3f", k / n }')"
