#!/bin/bash
# A profile's preferences in its own JSON file: written within the run (a process killed right after a change
# keeps it), merged with a later run's change, never written for an in-memory profile, and seeded with the
# locale's dictionary unless the file lists one.
#   run.sh <kestrane> <application folder>
set -uo pipefail
kestrane=$1 app=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data=$work/data folder=$work/downloads
mkdir -p "$data/Partitions/De" "$folder/workspace"
printf '{"spellcheck": {"dictionaries": ["de-DE"]}}' > "$data/Partitions/De/Preferences"
# The default profile's file, already seeded: nothing of this test has a reason to rewrite it.
default_prefs='{"kept": true, "spellcheck": {"dictionaries": ["en-US"]}}'
printf '%s' "$default_prefs" > "$data/Preferences"
failures=0
fail() { echo "run.sh: $*"; failures=$((failures + 1)); }
run() {
  SESSIONS_PREFERENCES_PHASE=$1 SESSIONS_PREFERENCES_FOLDER=$folder LANG=en_US.UTF-8 \
    "$kestrane" --user-data-dir="$data" "$app"
}

run first
code=$?
[ "$code" = 137 ] || fail "the first run ended with $code, not by SIGKILL"
prefs=$data/Partitions/Work/Preferences
python3 - "$prefs" "$folder" <<'PY' || fail "after the first run: $(cat "$prefs")"
import json, sys
prefs = json.load(open(sys.argv[1]))
assert isinstance(prefs, dict)
assert prefs["download"]["default_directory"] == sys.argv[2], prefs
PY
leftovers=$(ls -A "$data/Partitions/Work" | grep -v '^Preferences$')
[ -z "$leftovers" ] || fail "beside the preferences: $leftovers"
[ "$(cat "$data/Preferences")" = "$default_prefs" ] || fail "the in-memory profile wrote: $(cat "$data/Preferences")"

run second || fail "the second run failed"
python3 - "$prefs" "$folder" "$data/Partitions/De/Preferences" <<'PY' || fail "after the second run: $(cat "$prefs")"
import json, sys
prefs = json.load(open(sys.argv[1]))
assert prefs["download"]["default_directory"] == sys.argv[2], prefs
assert sys.argv[2] + "/workspace" in prefs["devtools"]["file_system_paths"], prefs
assert prefs["spellcheck"]["dictionaries"] == ["en-US"], prefs
assert json.load(open(sys.argv[3]))["spellcheck"]["dictionaries"] == ["de-DE"]
PY
[ "$(cat "$data/Preferences")" = "$default_prefs" ] || fail "the default profile's file changed: $(cat "$data/Preferences")"

[ "$failures" = 0 ] || exit 1
echo "run.sh: passed"
