#!/bin/bash
# Two processes on one user-data directory: the second's lock request is refused and hands its arguments,
# working directory and data to the first; once the first has quit, or was killed with SIGKILL, the lock is
# free again. The lock also works for a user-data directory whose socket path would be too long.
#   run.sh <kestrane> <application folder>
set -uo pipefail
kestrane=$1 app=$2

work=$(mktemp -d)
holder=
trap '[ -n "$holder" ] && kill -9 "$holder" 2> /dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "run.sh: FAILED: $*"; failures=$((failures + 1)); }

# <user-data dir> <output file>: starts a holder and waits until it has the lock.
start_holder() {
  SINGLE_INSTANCE_ROLE=hold "$kestrane" --user-data-dir="$1" "$app" > "$2" 2>&1 &
  holder=$!
  for _ in $(seq 1 300); do
    grep -q '^hold: locked$' "$2" && return 0
    kill -0 "$holder" 2> /dev/null || break
    sleep 0.1
  done
  fail "the holder never took the lock: $(cat "$2")"
  return 1
}

# <user-data dir>: the lock is free.
expect_free() {
  local output
  output=$(SINGLE_INSTANCE_ROLE=probe "$kestrane" --user-data-dir="$1" "$app" 2>&1)
  [[ "$output" == *"lock: true"* ]] || fail "$2: the lock is not free: $output"
}

for data in "$work/data" "$work/$(printf 'd%.0s' {1..90})/data"; do
  mkdir -p "$work/cwd"
  start_holder "$data" "$work/holder.out" || continue
  second=$(cd "$work/cwd" && SINGLE_INSTANCE_ROLE=second "$kestrane" --user-data-dir="$data" "$app" --flag x 2>&1)
  code=$?
  [ "$code" = 0 ] && [[ "$second" == *"second: false"* ]] || fail "second instance: code $code, output: $second"
  wait "$holder"
  holder=
  event=$(grep '^event ' "$work/holder.out")
  [[ "$event" == *'"--flag","x"'* ]] || fail "the event lacks the arguments: $(cat "$work/holder.out")"
  [[ "$event" == *"\"workingDirectory\":\"$work/cwd\""* ]] || fail "the event lacks the working directory: $event"
  [[ "$event" == *'"data":{"n":1}'* ]] || fail "the event lacks the data: $event"
  expect_free "$data" "after a quit"

  start_holder "$data" "$work/holder.out" || continue
  kill -9 "$holder"
  wait "$holder" 2> /dev/null
  holder=
  expect_free "$data" "after SIGKILL"
done

[ "$failures" = 0 ] || exit 1
echo "run.sh: passed"
