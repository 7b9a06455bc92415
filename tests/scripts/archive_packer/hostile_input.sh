#!/bin/bash
# The packer on inputs and outputs chosen to hurt: whatever it is asked, it never removes or changes a file of the
# folder it packs, a failed pack leaves the previous archive and its unpacked folder byte for byte, and what it
# cannot pack so that the reader opens it is refused with a message.
#   hostile_input.sh <runtime> <pelk-pack.js> <archive_pack_check>
set -euo pipefail
node=$1 packer=$2 checker=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "hostile_input.sh: $*"; failures=$((failures + 1)); }

# Every entry of a tree with its kind, mode and content (links by their text), one line each.
snapshot() {
  (cd "$1" && find . -printf '%y %m %p %l\n' | sort && find . -type f -print0 | sort -z | xargs -0r sha256sum)
}

# <expected exit code> <text the message holds> <packer arguments...>
expect_pack() {
  local code=$1 text=$2
  shift 2
  local output status=0
  output=$("$node" "$packer" "$@" 2>&1) || status=$?
  if [ "$status" != "$code" ]; then fail "pack $* ended with $status, not $code: $output"; return; fi
  case "$output" in *"$text"*) ;; *) fail "pack $* said \"$output\", without \"$text\"" ;; esac
}

make_app() {
  rm -rf "$1"
  mkdir -p "$1/lib" "$1/native"
  printf 'main' > "$1/main.js"
  printf 'lib' > "$1/lib/util.js"
  printf 'ELF' > "$1/native/addon.node"
}

# Outputs that overlap the input, each refused before anything is written: the input is the unpacked folder of
# the output or lies inside it, the output or its unpacked folder lies inside the input (a new sub-folder too).
out=$work/out
while read -r input output; do
  make_app "$work/$input"
  before=$(snapshot "$work")
  expect_pack 1 "the folder being packed" "$work/$input" "$work/$output" --unpack '*.node'
  [ "$(snapshot "$work")" = "$before" ] || fail "packing $input into $output changed the disk"
  rm -rf "$work/$input"
done <<CASES
out/app.pelk.unpacked       out/app.pelk
out/app.pelk.unpacked/inner out/app.pelk
app                         app/app.pelk
app                         app/new/sub/app.pelk
app                         app/lib/../out.pelk
app/inner                   app
CASES

# A failing pack (a fifo in the input) leaves the previous pair exactly as it was, and no temporary names.
make_app "$work/app"
"$node" "$packer" "$work/app" "$out/app.pelk" --unpack '*.node' >/dev/null
pair_before=$(snapshot "$out")
input_before=$(snapshot "$work/app")
mkfifo "$work/app/lib/pipe"
expect_pack 1 "lib/pipe is neither a file, a folder nor a link" "$work/app" "$out/app.pelk" --unpack '*.node'
rm "$work/app/lib/pipe"
[ "$(snapshot "$out")" = "$pair_before" ] || fail "a failed pack changed the previous archive or its unpacked folder"
[ "$(snapshot "$work/app")" = "$input_before" ] || fail "a failed pack changed its input"

# A successful pack replaces both: a file unpacked before and no longer is gone from the unpacked folder.
printf 'native v2' > "$work/app/native/addon.node"
"$node" "$packer" "$work/app" "$out/app.pelk" --unpack 'native/**' >/dev/null
[ "$(cat "$out/app.pelk.unpacked/native/addon.node")" = 'native v2' ] || fail "the unpacked folder was not replaced"
"$node" "$packer" "$work/app" "$out/app.pelk" >/dev/null
[ ! -e "$out/app.pelk.unpacked" ] || fail "an unpacked folder survived a pack that unpacks nothing"
ls -a "$out" | grep -q 'tmp$' && fail "packs left temporary names in $out: $(ls -a "$out")"

# A name the reader would split at '\'.
make_app "$work/slash"
printf 'x' > "$work/slash/lib/a\\b.js"
expect_pack 1 "lib/a\\b.js" "$work/slash" "$out/slash.pelk"
[ ! -e "$out/slash.pelk" ] || fail "a name with a backslash was packed"

# Folder depth: the deepest tree whose index the reader opens packs and reads back; one level more is refused,
# the message naming the depth.
deep_tree() {
  rm -rf "$1"
  local at=$1
  for ((level = 0; level < $2; ++level)); do at=$at/d; done
  mkdir -p "$at"
  printf 'leaf' > "$at/leaf.txt"
}
deepest=0
for levels in 90 94 95 96 97 98 99 100; do
  deep_tree "$work/deep" "$levels"
  if output=$("$node" "$packer" "$work/deep" "$out/deep.pelk" 2>&1); then
    deepest=$levels
    digest=$(sed -n 's/^index sha256: //p' <<<"$output")
    "$checker" "$work/deep" "$out/deep.pelk" "$digest" >/dev/null || fail "a $levels-level archive does not open"
  else
    case "$output" in *"nests"*"at most 200"*) ;; *) fail "a $levels-level tree was refused with \"$output\"" ;; esac
    [ "$deepest" -gt 0 ] || fail "not even $levels levels pack"
    break
  fi
done
[ "$deepest" -ge 90 ] && [ "$deepest" -lt 100 ] || fail "the deepest tree that packs has $deepest levels"

[ "$failures" = 0 ] || exit 1
echo "hostile_input.sh: passed"
