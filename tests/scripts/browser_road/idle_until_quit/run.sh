#!/bin/sh
# Starts the idle application, waits for its "ready", and checks that it is still running a second later
# (an application with nothing scheduled must not end by itself); then ends it.
#
#   run.sh <kestrane> <application folder>
set -u
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$1" "$2" > "$output" 2>&1 &
pid=$!
for _ in $(seq 1 300); do
  grep -q '^ready$' "$output" && break
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.1
done
if ! grep -q '^ready$' "$output"; then
  echo "browser_road.idle_until_quit: FAILED: the application never became ready"; cat "$output"; exit 1
fi
sleep 1
if ! kill -0 "$pid" 2> /dev/null; then
  wait "$pid"
  echo "browser_road.idle_until_quit: FAILED: the idle application ended by itself (code $?)"; cat "$output"; exit 1
fi
kill -TERM "$pid"
wait "$pid" 2> /dev/null
echo "browser_road.idle_until_quit: ok"
