#!/bin/bash
# Packs a folder with every kind of entry using tools/pelk-pack.js and reads it back with the C++ reader.
# <runtime> runs the packer: the executable in script-runtime mode, or any Node 18.
#   run.sh <runtime> <pelk-pack.js> <archive_pack_check>
set -euo pipefail
node=$1 packer=$2 checker=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
app=$work/app
mkdir -p "$app/lib/deep/x" "$app/native" "$app/assets/img" "$app/bin"
printf 'require("./lib/util")\n' > "$app/main.js"
printf '{"name": "packed", "main": "main.js"}\n' > "$app/package.json"
printf 'module.exports = 42;\n' > "$app/lib/util.js"
printf 'deep' > "$app/lib/deep/x/y.txt"
: > "$app/empty.txt"
printf '#!/bin/sh\necho tool\n' > "$app/bin/tool"
chmod +x "$app/bin/tool"
printf 'spaces' > "$app/lib/with space.txt"
printf 'unicode' > "$app/lib/$(printf '\xc3\xbcn\xc3\xaf').txt"
# Two full 4 MiB blocks and a short one.
head -c $((9 * 1024 * 1024 + 123)) /dev/urandom > "$app/assets/big.bin"
printf 'ELF add-on' > "$app/native/addon.node"
printf 'PNG' > "$app/assets/img/logo.png"
ln -s lib "$app/current"
ln -s util.js "$app/lib/alias.js"
ln -s ../../main.js "$app/lib/deep/main-link.js"

# The output folder does not exist yet: the packer makes it.
output=$("$node" "$packer" "$app" "$work/out/app.pelk" --unpack '*.node' --unpack 'assets/img/**')
echo "$output"
digest=$(sed -n 's/^index sha256: \([0-9a-f]\{64\}\)$/\1/p' <<<"$output")
[ -n "$digest" ] || { echo "run.sh: the packer printed no index digest"; exit 1; }
[ -f "$work/out/app.pelk.unpacked/native/addon.node" ] || { echo "run.sh: *.node was not unpacked"; exit 1; }
[ -f "$work/out/app.pelk.unpacked/assets/img/logo.png" ] || { echo "run.sh: assets/img/** was not unpacked"; exit 1; }
[ ! -e "$work/out/app.pelk.unpacked/assets/big.bin" ] || { echo "run.sh: assets/big.bin was unpacked"; exit 1; }

"$checker" "$app" "$work/out/app.pelk" "$digest"

# A link that leaves the folder is refused, and nothing is written.
ln -s "$work" "$app/outside"
if "$node" "$packer" "$app" "$work/out/refused.pelk" 2>/dev/null; then
  echo "run.sh: a link out of the folder was packed"; exit 1
fi
[ ! -e "$work/out/refused.pelk" ] || { echo "run.sh: a refused pack left an archive behind"; exit 1; }
ls "$work/out" | grep -q '\.tmp$' && { echo "run.sh: a refused pack left temporary files"; exit 1; }
echo "run.sh: packer and reader agree"
