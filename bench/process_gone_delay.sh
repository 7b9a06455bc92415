#!/usr/bin/env bash
# How soon the main script hears that a page's renderer ended, in an application that keeps no timer: 200
# renderers ended by the page's forced crash and 200 killed with SIGKILL from outside, each death's delay
# taken by the driver from the crash's announcement (or the kill) to the process-gone event's line. Prints
# the median and the worst delay of each kind; a death not reported within 5 s ends the run with 1.
#
#   bench/process_gone_delay.sh [path/to/kestrane]
#
# BENCH_DEATHS (default 200) deaths of each kind. The test suite runs the same driver with 20.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kestrane=${1:-$top/build/src/app/kestrane}
echo "kestrane: $kestrane"
echo "load:     $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
KESTRANE_SCRIPT_RUNTIME= "$kestrane" "$top/tests/scripts/pages/process_gone_loop/driver.js" "$kestrane" "${BENCH_DEATHS:-200}"
