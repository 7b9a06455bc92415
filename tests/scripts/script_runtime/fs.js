// The file system module in its three forms (synchronous, callbacks, promises) and streams, in a directory
// of its own that is removed at the end.
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { pipeline } = require('stream/promises');
const zlib = require('zlib');
const step = require('./expect_steps')('fs', ['sync', 'callback', 'promises', 'streams', 'watch', 'removed']);

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrane-fs-'));

// Synchronous calls.
const text = 'line one\nzweite Zeile \u00e4\u00f6\u00fc\n';
fs.writeFileSync(path.join(dir, 'a.txt'), text);
assert.strictEqual(fs.readFileSync(path.join(dir, 'a.txt'), 'utf8'), text, 'readFileSync gave other text back');
fs.mkdirSync(path.join(dir, 'sub/deeper'), { recursive: true });
fs.renameSync(path.join(dir, 'a.txt'), path.join(dir, 'sub/b.txt'));
assert.deepStrictEqual(fs.readdirSync(dir), ['sub'], 'readdirSync after the rename');
assert.strictEqual(fs.statSync(path.join(dir, 'sub/b.txt')).size, Buffer.byteLength(text), 'statSync size');
assert.ok(!fs.existsSync(path.join(dir, 'a.txt')), 'the renamed file is still there');
step('sync');

// Callbacks, then promises, then streams, one after the other.
fs.appendFile(path.join(dir, 'sub/b.txt'), 'appended\n', (error) => {
  assert.ifError(error);
  fs.readFile(path.join(dir, 'sub/b.txt'), 'utf8', async (error, content) => {
    assert.ifError(error);
    assert.ok(content.endsWith('appended\n'), 'appendFile did not append');
    step('callback');

    const handle = await fs.promises.open(path.join(dir, 'sub/c.bin'), 'w');
    const bytes = Buffer.alloc(256 * 1024, 7);
    await handle.write(bytes);
    await handle.close();
    const read = await fs.promises.readFile(path.join(dir, 'sub/c.bin'));
    assert.ok(read.equals(bytes), 'fs.promises round trip changed the bytes');
    const entries = await fs.promises.readdir(path.join(dir, 'sub'), { withFileTypes: true });
    assert.deepStrictEqual(entries.map((e) => [e.name, e.isDirectory()]).sort(),
                           [['b.txt', false], ['c.bin', false], ['deeper', true]], 'readdir with file types');
    step('promises');

    await pipeline(fs.createReadStream(path.join(dir, 'sub/c.bin')), zlib.createGzip(),
                   fs.createWriteStream(path.join(dir, 'c.gz')));
    const unzipped = zlib.gunzipSync(fs.readFileSync(path.join(dir, 'c.gz')));
    assert.ok(unzipped.equals(bytes), 'the stream pipeline changed the bytes');
    step('streams');

    // A change to a watched directory is reported through the event loop.
    const watcher = fs.watch(dir, (event, name) => {
      if (name !== 'watched.txt') return;
      watcher.close();
      step('watch');
      fs.rmSync(dir, { recursive: true });
      assert.ok(!fs.existsSync(dir), 'rmSync left the directory');
      step('removed');
    });
    setTimeout(() => fs.writeFileSync(path.join(dir, 'watched.txt'), 'x'), 20);
  });
});
