#!/bin/bash
# The greeter example packed into an archive and run from it, as the demo does: every step is printed in
# order (the page's list built with the DOM, its button clicked through its input, the greeting invoked), the
# process ends with 0, and the saved picture of the page is a PNG of the window's content size.
#   greeter_packed.sh <kestrane> <pelk-pack.js> <examples/greeter>
set -euo pipefail
kestrane=$1 packer=$2 example=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
KESTRANE_SCRIPT_RUNTIME= "$kestrane" "$packer" "$example" "$work/app.pelk" >/dev/null
env -u KESTRANE_SCRIPT_RUNTIME "$kestrane" --user-data-dir="$work/user-data" "$work/app.pelk" >"$work/out.txt"
expected="window ready: 480x320
page loaded: \"Greeter\"
the page lists Ada, Grace, Linus; clicking its button
invoke greet([\"Ada\",\"Grace\",\"Linus\"]) answered \"Hello, Ada, Grace and Linus!\"
the page reports: showed \"Hello, Ada, Grace and Linus!\" beside 3 names, the timer's line updating
capture saved to $work/user-data/greeter.png"
if [ "$(cat "$work/out.txt")" != "$expected" ]; then
  echo "the steps printed were:"; cat "$work/out.txt"; echo "expected:"; echo "$expected"; exit 1
fi
# A PNG (its signature), of 480 x 320 pixels (its header), whose image data inflates.
KESTRANE_SCRIPT_RUNTIME= "$kestrane" -e "
  const bytes = require('fs').readFileSync(process.argv[1]);
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (!bytes.subarray(0, 8).equals(signature)) throw new Error('not a PNG');
  const [width, height] = [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
  if (width !== 480 || height !== 320) throw new Error('picture ' + width + 'x' + height);
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    if (bytes.toString('latin1', at + 4, at + 8) === 'IDAT') data.push(bytes.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const rows = require('zlib').inflateSync(Buffer.concat(data));
  if (rows.length !== height * (1 + width * 4)) throw new Error('image data of ' + rows.length + ' bytes');
" "$work/user-data/greeter.png"
