// Code run by -e and -p has the built-in modules as globals, as under the script runtime's own -e: each an
// accessor until it is first read, which loads it, the same object as require() gives; assignable; never the
// internal ones (a leading "_") nor the ones with a slash. A main script run from its file has none of them.
//
//   kestrane -e "require(process.argv[1])" eval_globals.js   (the checks of -e code)
//   kestrane eval_globals.js main                            (a main script)
'use strict';
const assert = require('assert');

const descriptor = (name) => Object.getOwnPropertyDescriptor(globalThis, name);

if (process.argv[2] === 'main') {
  for (const name of ['fs', 'path', 'http', 'zlib']) assert.strictEqual(descriptor(name), undefined, name);
  process.exit(0);
}

// Not read before the checks below: still the lazy accessor, not enumerable.
for (const name of ['http', 'zlib', 'child_process']) {
  const before = descriptor(name);
  assert.ok(before && typeof before.get === 'function', `${name} is no accessor before its first read`);
  assert.strictEqual(before.enumerable, false, name);
  assert.ok(!Object.keys(globalThis).includes(name), name);
}

const sameAsRequire = ['fs', 'path', 'os', 'util', 'events', 'http', 'crypto', 'child_process'];
for (const name of sameAsRequire) {
  assert.strictEqual(globalThis[name], require(name), `${name} is not the module require() gives`);
}

for (const name of ['_http_agent', '_stream_readable', 'fs/promises', 'path/posix']) {
  assert.strictEqual(descriptor(name), undefined, `${name} should not be a global`);
}

// An assignment replaces the module, as with any global variable.
globalThis.zlib = 5;
assert.strictEqual(globalThis.zlib, 5);
