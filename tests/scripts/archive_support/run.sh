#!/bin/bash
# Packs the fixture application (app/) with tools/pelk-pack.js and runs it from the archive: as the main script,
# through require() and through the file functions (check_archive.js, first_use.js).
#   run.sh <kestrane> <pelk-pack.js> <native add-on>
# The executable runs in script-runtime mode (KESTRANE_SCRIPT_RUNTIME is set by the test).
set -euo pipefail
kestrane=$1 packer=$2 addon=$3
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here/app" "$work/app"
mkdir -p "$work/app/native"
cp "$addon" "$work/app/native/unpacked.node"
cp "$addon" "$work/app/native/packed.node"
# Links are made here rather than kept in the source tree.
ln -s lib/math.js "$work/app/src/alias.js"
ln -s src/lib "$work/app/current"
# Chains of folder links, and unpacked files (a file, an add-on, a program) reached through folder links.
ln -s current "$work/app/current2"
ln -s current2 "$work/app/current3"
ln -s native "$work/app/natives"
ln -s assets "$work/app/media"
ln -s bin "$work/app/tools"
ln -s ../current3/math.js "$work/app/src/chained.js"
# Package files that start with a byte-order mark: the application's own and a package's.
printf '\xef\xbb\xbf' | cat - "$here/app/package.json" > "$work/app/package.json"
mkdir -p "$work/app/node_modules/bom"
printf '\xef\xbb\xbf{"name": "bom", "main": "start.js"}\n' > "$work/app/node_modules/bom/package.json"
printf 'module.exports = "bom";\n' > "$work/app/node_modules/bom/start.js"
"$kestrane" "$packer" "$work/app" "$work/resources/app.pelk" --unpack 'assets/unpacked.txt' --unpack 'bin/tool' \
  --unpack 'native/unpacked.node' >/dev/null
# The unpacked copy is changed after packing: reads that give this text came from the disk.
printf 'changed on disk\n' > "$work/resources/app.pelk.unpacked/assets/unpacked.txt"

# Every process below makes temporary copies of packed files (descriptors, add-ons, programs): each removes its
# own when it ends, however it ends.
export TMPDIR=$work/tmp
mkdir "$TMPDIR"

# The entry in a sub-folder as the main script; its argument becomes its exit code.
set +e
"$kestrane" "$work/resources/app.pelk/src/main.js" 7
code=$?
set -e
[ "$code" = 7 ] || { echo "run.sh: the archived main script exited with $code, not 7"; exit 1; }

"$kestrane" "$here/check_archive.js" "$work/resources/app.pelk" "$work/app"
# The modules behind the replaced functions load with their first use: each way of reaching them first.
for way in fs/promises fs.promises import errors directories; do
  "$kestrane" "$here/first_use.js" "$work/resources/app.pelk" "$way"
done

# The same archive as the application of the main process: an executable in $work finds it in
# $work/resources/app.pelk without being told (a hard link when the file system allows, else a copy).
ln "$kestrane" "$work/kestrane" 2>/dev/null || cp "$kestrane" "$work/kestrane"
set +e
env -u KESTRANE_SCRIPT_RUNTIME "$work/kestrane" --user-data-dir="$work/user-data" 9
code=$?
set -e
[ "$code" = 9 ] || { echo "run.sh: the main process ran the archived application with exit code $code, not 9"; exit 1; }

# The archive named on the command line, which the runtime's default application runs.
set +e
env -u KESTRANE_SCRIPT_RUNTIME "$kestrane" --user-data-dir="$work/user-data" "$work/resources/app.pelk" 11
code=$?
set -e
[ "$code" = 11 ] || { echo "run.sh: the default application ran the named archive with exit code $code, not 11"; exit 1; }
set +e
"$kestrane" -e "require('fs').openSync('$work/resources/app.pelk/data/config.json'); process.exit(4)"
code=$?
set -e
[ "$code" = 4 ] || { echo "run.sh: the script that exits at once ended with $code, not 4"; exit 1; }
left=$(find "$TMPDIR" -mindepth 1)
[ -z "$left" ] || { printf 'run.sh: the processes left temporary files:\n%s\n' "$left"; exit 1; }
echo "run.sh: the archived application runs"
