#!/usr/bin/env bash
# What a browsing profile on disk costs a main script, against the file work it stands for under Debian's node:
#   kestrane  a main script makes PROFILES `persist:` sessions, changes each one's download folder ten times,
#             and quits (each profile's preferences written once, atomically, within a second)
#   node      for as many profile folders: mkdir -p, a read of the missing preference file, then one durable
#             atomic write of the same JSON (temporary file, fsync, rename, fsync of the folder)
# Each side is also run with no profiles; the per-profile cost is (run with profiles - run without) / PROFILES,
# medians over the rounds, wall time, all four runs of a round one after the other. Prints both costs and
# their ratio (1.00 = a profile costs what node pays for its files).
#
#   bench/session_profiles_vs_node.sh [path/to/kestrane]
#
# The default executable is $KESTRANE_BUILD_DIR/src/app/kestrane (build/ by default): build it first.
# BENCH_ROUNDS (default 5) rounds after one unmeasured round; PROFILES (default 300). A benchmark, not a test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${BENCH_ROUNDS:-5}
profiles=${PROFILES:-300}
# shellcheck source=bench/timing.sh
source "$top/bench/timing.sh"
prepare_side_by_side "${1:-}"

echo '{ "name": "session-profiles-benchmark", "main": "main.js" }' > "$work/app/package.json"
cat > "$work/app/main.js" <<'MAIN'
// PROFILES sessions on disk, ten download-folder changes each; quits once every file is written.
const { app, session } = require('kestrane');
const count = Number(process.env.PROFILES);
app.whenReady().then(() => {
  for (let i = 0; i < count; i++) {
    const profile = session.sessionForPartition(`persist:p${i}`);
    for (let change = 0; change < 10; change++) profile.assignDownloadFolder(`/tmp/downloads-${i}-${change}`);
  }
  app.quit();
});
MAIN
cat > "$work/app/node.js" <<'NODE'
// The same file work for PROFILES folders under one root.
const fs = require('fs');
const path = require('path');
const [root, count] = [process.argv[2], Number(process.env.PROFILES)];
for (let i = 0; i < count; i++) {
  const folder = path.join(root, 'Partitions', `p${i}`);
  fs.mkdirSync(folder, { recursive: true });
  const file = path.join(folder, 'Preferences');
  try { fs.readFileSync(file); } catch {}
  const text = JSON.stringify({ download: { default_directory: `/tmp/downloads-${i}-9` } }, null, 3);
  const temporary = `${file}.tmp`;
  const fd = fs.openSync(temporary, 'w');
  fs.writeSync(fd, text);
  fs.fsyncSync(fd);
  fs.closeSync(fd);
  fs.renameSync(temporary, file);
  const dir = fs.openSync(folder, 'r');
  fs.fsyncSync(dir);
  fs.closeSync(dir);
}
NODE

round() {
  local n
  for n in "$profiles" 0; do
    rm -rf "$work/user-data" "$work/node-data"
    mkdir -p "$work/node-data"
    PROFILES=$n measure "kestrane-$n" "$kestrane" --user-data-dir="$work/user-data" "$work/app"
    PROFILES=$n measure "node-$n" "$node" "$work/app/node.js" "$work/node-data"
  done
}

# per_profile <side>: the median over the rounds of (with - without) / profiles, in microseconds.
per_profile() {
  paste -d' ' "$work/$1-$profiles.times" "$work/$1-0.times" |
    awk -v n="$profiles" '{ print ($1 - $3) * 1000 / n }' | sort -g |
    awk '{ v[NR] = $1 } END { printf "%.0f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

unset KESTRANE_SCRIPT_RUNTIME
echo "kestrane: $kestrane"
echo "node:     $node ($("$node" --version))"
echo "load:     $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
round
rm -f "$work"/*.times
for ((i = 0; i < rounds; i++)); do round; done
ours=$(per_profile kestrane)
theirs=$(per_profile node)
printf 'per profile (median of %s rounds, %s profiles): kestrane %s us, node %s us, ratio %s\n' "$rounds" \
  "$profiles" "$ours" "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
