// The modules that the archive support replaces functions of, or uses, are loaded with their first use, not with
// the process: each way of first reaching them (a fresh process per way) must find the archive support in place.
//   first_use.js <archive> <way>
'use strict';

const assert = require('assert');

const [archivePath, way] = process.argv.slice(2);
const inArchive = (inner) => require('path').join(archivePath, inner);
const configText = '{ "greeting": "hello" }\n';
const isLoaded = (id) => process.moduleLoadList.includes(`NativeModule ${id}`);

// Nothing the script runtime needs at start may have loaded them already, or this test would not test the first use.
for (const id of ['internal/fs/promises', 'internal/fs/dir', 'os', 'vm']) {
  assert.ok(!isLoaded(id), `${id} is loaded before any use`);
}

const ways = {
  // The promise forms, first reached through each of their names.
  async 'fs/promises'() {
    const promises = require('fs/promises');
    assert.strictEqual(await promises.readFile(inArchive('data/config.json'), 'utf8'), configText);
    assert.strictEqual(require('fs').promises, promises);
  },
  async 'fs.promises'() {
    const { promises } = require('fs');
    assert.strictEqual(await promises.readFile(inArchive('data/config.json'), 'utf8'), configText);
    assert.strictEqual((await promises.stat(inArchive('data'))).isDirectory(), true);
  },
  async import() {
    const { readFile, readdir } = await import('fs/promises');
    assert.strictEqual(await readFile(inArchive('data/config.json'), 'utf8'), configText);
    assert.deepStrictEqual(await readdir(inArchive('data')), ['config.json']);
  },
  // An error of the archive support gives the system's number for its code, as the disk's error does.
  errors() {
    const fs = require('fs');
    const fromArchive = captured(() => fs.readFileSync(inArchive('data/missing.json')));
    const fromDisk = captured(() => fs.readFileSync(`${archivePath}.unpacked/missing.json`));
    assert.strictEqual(fromArchive.code, 'ENOENT');
    assert.strictEqual(fromArchive.errno, fromDisk.errno);
    assert.strictEqual(fromArchive.errno, -require('os').constants.errno.ENOENT);
  },
  // Opened directories, in the archive and on the disk, through the replaced functions' first calls.
  async directories() {
    const fs = require('fs');
    const onDisk = fs.opendirSync(`${archivePath}.unpacked`);
    assert.ok(onDisk instanceof fs.Dir);
    assert.deepStrictEqual(onDisk.readSync().name, 'assets');
    onDisk.closeSync();
    const inside = await new Promise((resolve, reject) => {
      fs.opendir(inArchive('data'), (error, dir) => (error ? reject(error) : resolve(dir)));
    });
    assert.strictEqual(inside.readSync().name, 'config.json');
    inside.closeSync();
    assert.throws(() => fs.opendirSync(`${archivePath}.unpacked/missing`), { code: 'ENOENT', syscall: 'opendir' });
  },
};

function captured(action) {
  try {
    action();
  } catch (error) {
    return error;
  }
  assert.fail('no error');
}

if (!Object.hasOwn(ways, way)) throw new Error(`no way ${way}`);
Promise.resolve(ways[way]()).then(
  () => console.log(`first use through ${way}: ok`),
  (error) => {
    console.error(error);
    process.exit(1);
  }
);
