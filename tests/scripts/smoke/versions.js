// The embedded Node is Debian's Node 18 and its module system works.
const assert = require('assert');
assert.strictEqual(process.versions.node.split('.')[0], '18');
assert.strictEqual(typeof require('path').join, 'function');
setTimeout(() => { process.exitCode = 0; }, 1);
