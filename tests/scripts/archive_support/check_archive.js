// The archive module and the file functions on a packed copy of app/.
//   check_archive.js <archive> <source folder>
// The source folder is what was packed: file functions on the archive must answer what they answer there
// (and what the archive module says), except for the unpacked file, which run.sh changed on the disk.
'use strict';

const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [archivePath, sourcePath] = process.argv.slice(2);
const { Archive, splitPath } = process._linkedBinding('kestrane_archive');
const inArchive = (inner) => path.join(archivePath, inner);

function checkModule() {
  const archive = new Archive(archivePath);
  assert.deepStrictEqual(archive.readdir().sort(), fs.readdirSync(sourcePath).sort());
  assert.strictEqual(archive.stat().type, 2);
  assert.deepStrictEqual(splitPath(archivePath), { isPelk: true, pelkPath: archivePath, filePath: '' });
  assert.deepStrictEqual(splitPath(inArchive('src/main.js')), { isPelk: true, pelkPath: archivePath, filePath: 'src/main.js' });
  assert.deepStrictEqual(splitPath(sourcePath), { isPelk: false });
  assert.strictEqual(splitPath(42), false);

  const unpacked = archive.getFileInfo('assets/unpacked.txt');
  assert.strictEqual(unpacked.unpacked, true);
  assert.strictEqual(unpacked.offset, 0);
  const packed = archive.getFileInfo('src/lib/math.js');
  assert.strictEqual(packed.unpacked, false);
  assert.strictEqual(packed.size, fs.statSync(path.join(sourcePath, 'src/lib/math.js')).size);
  assert.ok(packed.offset > 0);

  // A link's record is its target's; its kind is the link's own.
  assert.deepStrictEqual(archive.getFileInfo('src/alias.js'), packed);
  assert.strictEqual(archive.stat('src/alias.js').type, 3);
  assert.strictEqual(archive.readlink('src/alias.js'), 'src/lib/math.js');

  assert.strictEqual(new Archive(archivePath).getFileDescriptorForTheArchive(), archive.getFileDescriptorForTheArchive());
  assert.ok(archive.getFileDescriptorForTheArchive() >= 0);

  // Misses answer false; only the constructor throws.
  for (const method of ['getFileInfo', 'stat', 'readdir', 'readlink', 'extractFile']) {
    assert.strictEqual(archive[method]('no/such/entry'), false, method);
    assert.strictEqual(archive[method]({}), false, method);
  }
  assert.strictEqual(archive.readdir('src/main.js'), false);
  assert.throws(() => new Archive(), { message: 'The archive path is invalid.' });
  assert.throws(() => new Archive(path.join(sourcePath, 'missing.pelk')), { message: 'Cannot open the archive file' });
  assert.throws(() => Archive(archivePath), TypeError);
  assert.throws(() => Archive.prototype.stat.call({}, ''), TypeError);

  // A packed entry's disk copy holds its bytes and keeps its extension; the unpacked one is beside the archive.
  const copy = archive.extractFile('data/config.json');
  assert.strictEqual(path.extname(copy), '.json');
  assert.strictEqual(fs.readFileSync(copy, 'utf8'), fs.readFileSync(path.join(sourcePath, 'data/config.json'), 'utf8'));
  assert.strictEqual(archive.extractFile('data/config.json'), copy);
  assert.strictEqual(archive.extractFile('assets/unpacked.txt'), `${archivePath}.unpacked/assets/unpacked.txt`);
}

// Every packed file, through each read form, against the folder it came from.
async function checkReads() {
  const files = [
    'package.json', 'src/main.js', 'src/lib/index.js', 'src/lib/math.js', 'data/config.json',
    'node_modules/leftpad/lib/leftpad.js', 'assets/notes.txt', 'bin/tool', 'src/alias.js', 'current/math.js',
    'current2/math.js', 'current3/index.js', 'src/chained.js', 'node_modules/bom/package.json',
  ];
  for (const inner of files) {
    const expected = fs.readFileSync(path.join(sourcePath, inner));
    const target = inArchive(inner);
    assert.deepStrictEqual(fs.readFileSync(target), expected, inner);
    assert.strictEqual(fs.readFileSync(target, 'utf8'), expected.toString(), inner);
    assert.deepStrictEqual(await fs.promises.readFile(target), expected, inner);
    assert.deepStrictEqual(await new Promise((resolve, reject) => fs.readFile(target, (error, bytes) => (error ? reject(error) : resolve(bytes)))), expected, inner);
    assert.strictEqual(await fs.promises.readFile(target, { encoding: 'utf8' }), expected.toString(), inner);

    // A descriptor for reading, on which the ordinary descriptor functions work.
    const fd = fs.openSync(target, 'r');
    const bytes = Buffer.alloc(expected.length);
    assert.strictEqual(fs.readSync(fd, bytes, 0, bytes.length, 0), expected.length, inner);
    assert.strictEqual(fs.fstatSync(fd).size, expected.length, inner);
    fs.closeSync(fd);
    assert.deepStrictEqual(bytes, expected, inner);
  }
  const streamed = await new Promise((resolve, reject) => {
    const chunks = [];
    fs.createReadStream(inArchive('data/config.json')).on('data', (chunk) => chunks.push(chunk)).on('error', reject)
      .on('end', () => resolve(Buffer.concat(chunks).toString()));
  });
  assert.strictEqual(streamed, fs.readFileSync(path.join(sourcePath, 'data/config.json'), 'utf8'));
  const handle = await fs.promises.open(inArchive('data/config.json'));
  assert.strictEqual((await handle.readFile('utf8')).trim(), '{ "greeting": "hello" }');
  await handle.close();

  // The unpacked file is the one on the disk, not what was packed, also when reached through a folder link.
  for (const inner of ['assets/unpacked.txt', 'media/unpacked.txt']) {
    for (const read of [
      () => fs.readFileSync(inArchive(inner), 'utf8'),
      () => fs.promises.readFile(inArchive(inner), 'utf8'),
    ]) {
      assert.strictEqual(await read(), 'changed on disk\n', inner);
    }
  }

  // Copies out of the archive hold what a copy from the folder holds (the unpacked file: what is on the disk).
  const copies = fs.mkdtempSync(path.join(os.tmpdir(), 'archive-copies-'));
  try {
    for (const inner of ['src/main.js', 'src/alias.js', 'current2/math.js', 'media/unpacked.txt']) {
      const expected = inner === 'media/unpacked.txt' ? Buffer.from('changed on disk\n') : fs.readFileSync(path.join(sourcePath, inner));
      const destination = path.join(copies, path.basename(inner));
      fs.copyFileSync(inArchive(inner), destination);
      assert.deepStrictEqual(fs.readFileSync(destination), expected, inner);
      fs.rmSync(destination);
      await fs.promises.copyFile(inArchive(inner), destination);
      assert.deepStrictEqual(fs.readFileSync(destination), expected, inner);
      assert.throws(() => fs.copyFileSync(inArchive(inner), destination, fs.constants.COPYFILE_EXCL), { code: 'EEXIST' }, inner);
      fs.rmSync(destination);
    }
    assert.throws(() => fs.copyFileSync(inArchive('src/none.js'), path.join(copies, 'x')), { code: 'ENOENT' });
    assert.throws(() => fs.copyFileSync(inArchive('src'), path.join(copies, 'x')), { code: 'EISDIR' });
  } finally {
    fs.rmSync(copies, { recursive: true });
  }
}

async function checkStatusAndListings() {
  const archive = new Archive(archivePath);
  const promiseOf = (fn, ...args) => new Promise((resolve, reject) => fn(...args, (error, value) => (error ? reject(error) : resolve(value))));
  const namesOf = (dir) => {
    const found = [];
    for (let entry; (entry = dir.readSync()) !== null;) found.push(entry.name);
    dir.closeSync();
    return found.sort();
  };
  const namesAsync = async (dir) => {
    const found = [];
    for await (const entry of dir) found.push(entry.name);
    return found.sort();
  };
  const kindsBelow = (top, dirents) => Object.fromEntries(dirents.map((d) => [path.relative(top, d.path), [d.isFile(), d.isDirectory(), d.isSymbolicLink()]]));
  const links = ['current', 'current2', 'current3', 'natives', 'src/alias.js', 'src/chained.js', 'lib/../src/alias.js', 'current3/../src/alias.js'];
  for (const inner of ['src', 'src/lib', 'node_modules/leftpad', 'src/main.js', 'data/config.json', 'current', 'src/alias.js',
                       'current2', 'current3', 'current3/math.js', 'natives', 'natives/packed.node', 'media/unpacked.txt', 'src/chained.js']) {
    const target = inArchive(inner);
    const kind = archive.stat(inner).type;
    const onDisk = fs.statSync(path.join(sourcePath, inner));
    for (const stats of [fs.statSync(target), await fs.promises.stat(target), await promiseOf(fs.stat, target)]) {
      assert.strictEqual(stats.isDirectory(), onDisk.isDirectory(), inner);
      assert.strictEqual(stats.isFile(), onDisk.isFile(), inner);
      if (onDisk.isFile()) assert.strictEqual(stats.size, onDisk.size, inner);
    }
    for (const stats of [fs.lstatSync(target), await fs.promises.lstat(target), await promiseOf(fs.lstat, target)]) {
      assert.strictEqual(stats.isSymbolicLink(), kind === 3, inner);
      assert.strictEqual(stats.isDirectory(), kind === 2, inner);
    }
    assert.strictEqual(typeof fs.statSync(target, { bigint: true }).size, 'bigint');
    assert.strictEqual(fs.existsSync(target), true, inner);
    assert.strictEqual(await promiseOf((p, cb) => fs.exists(p, (found) => cb(null, found)), target), true);
    fs.accessSync(target, fs.constants.R_OK);
    await fs.promises.access(target);
    assert.throws(() => fs.accessSync(target, fs.constants.W_OK), { code: 'EACCES' });

    const real = path.join(archivePath, path.relative(sourcePath, fs.realpathSync(path.join(sourcePath, inner))));
    for (const answer of [fs.realpathSync(target), fs.realpathSync.native(target), await fs.promises.realpath(target),
                          await promiseOf(fs.realpath, target), await promiseOf(fs.realpath.native, target)]) {
      assert.strictEqual(answer, real, inner);
    }

    if (onDisk.isDirectory()) {
      const expected = fs.readdirSync(path.join(sourcePath, inner)).sort();
      assert.deepStrictEqual(fs.readdirSync(target).sort(), expected, inner);
      assert.deepStrictEqual((await fs.promises.readdir(target)).sort(), expected, inner);
      assert.deepStrictEqual((await promiseOf(fs.readdir, target)).sort(), expected, inner);
      const diskDirents = fs.readdirSync(path.join(sourcePath, inner), { withFileTypes: true });
      const names = (dirents) => Object.fromEntries(dirents.map((d) => [d.name, [d.isFile(), d.isDirectory(), d.isSymbolicLink()]]));
      assert.deepStrictEqual(names(fs.readdirSync(target, { withFileTypes: true })), names(diskDirents), inner);
      assert.deepStrictEqual(names(await fs.promises.readdir(target, { withFileTypes: true })), names(diskDirents), inner);
      assert.deepStrictEqual(namesOf(fs.opendirSync(target)), expected, inner);
      assert.deepStrictEqual(await namesAsync(await fs.promises.opendir(target)), expected, inner);
      assert.strictEqual(fs.opendirSync(target).path, target);
    } else {
      assert.throws(() => fs.opendirSync(target), { code: 'ENOTDIR' }, inner);
    }
    if (links.includes(inner)) {
      const onDiskText = fs.readlinkSync(path.join(sourcePath, inner));
      assert.strictEqual(fs.readlinkSync(target), onDiskText, inner);
      assert.strictEqual(await fs.promises.readlink(target), onDiskText, inner);
      assert.strictEqual(await promiseOf(fs.readlink, target), onDiskText, inner);
    } else {
      assert.throws(() => fs.readlinkSync(target), { code: 'EINVAL' }, inner);
    }
  }
  for (const inner of links) {
    assert.strictEqual(fs.readlinkSync(inArchive(inner)), fs.readlinkSync(path.join(sourcePath, inner)), inner);
  }
  // A recursive listing, by names (into linked folders) and by entries (only into real folders).
  for (const inner of ['', 'src', 'current3']) {
    const onDisk = path.join(sourcePath, inner);
    assert.deepStrictEqual(fs.readdirSync(inArchive(inner), { recursive: true }).sort(), fs.readdirSync(onDisk, { recursive: true }).sort(), inner);
    const entries = (top) => fs.readdirSync(top, { withFileTypes: true, recursive: true }).map((d) => path.join(path.relative(top, d.path), d.name));
    assert.deepStrictEqual(entries(inArchive(inner)).sort(), entries(onDisk).sort(), inner);
    // An opened directory's entries carry their own paths.
    const opened = (top) => {
      const dir = fs.opendirSync(top);
      const found = [];
      for (let entry; (entry = dir.readSync()) !== null;) found.push(entry);
      dir.closeSync();
      return kindsBelow(top, found);
    };
    assert.deepStrictEqual(opened(inArchive(inner)), opened(onDisk), inner);
  }
  assert.deepStrictEqual(fs.readdirSync(archivePath).sort(), fs.readdirSync(sourcePath).sort());
  // The archive file itself is a file to the file functions.
  assert.strictEqual(fs.statSync(archivePath).isFile(), true);
  assert.strictEqual(fs.realpathSync(archivePath), archivePath);

  // Misses fail as on the disk.
  const missing = inArchive('src/none.js');
  const cases = [
    ['readFileSync', () => fs.readFileSync(missing), 'ENOENT', missing],
    ['statSync', () => fs.statSync(missing), 'ENOENT', missing],
    ['lstatSync', () => fs.lstatSync(missing), 'ENOENT', missing],
    ['realpathSync', () => fs.realpathSync(missing), 'ENOENT', missing],
    ['openSync', () => fs.openSync(missing, 'r'), 'ENOENT', missing],
    ['readdirSync of a file', () => fs.readdirSync(inArchive('src/main.js')), 'ENOTDIR', inArchive('src/main.js')],
    ['readFileSync of a folder', () => fs.readFileSync(inArchive('src')), 'EISDIR', inArchive('src')],
  ];
  for (const [name, call, code, errorPath] of cases) assert.throws(call, { code, path: errorPath }, name);
  await assert.rejects(fs.promises.readFile(missing), { code: 'ENOENT' });
  await assert.rejects(fs.promises.stat(missing), { code: 'ENOENT' });
  await assert.rejects(promiseOf(fs.readFile, missing), { code: 'ENOENT' });
  assert.strictEqual(fs.statSync(missing, { throwIfNoEntry: false }), undefined);
  assert.strictEqual(fs.existsSync(missing), false);
  // Writing into the archive reaches the disk, where the archive is no folder.
  assert.throws(() => fs.writeFileSync(inArchive('new.txt'), 'x'), { code: 'ENOTDIR' });
  assert.throws(() => fs.openSync(inArchive('src/main.js'), 'w'), { code: 'ENOTDIR' });
}

function checkRequire() {
  // The archive as a folder: package.json "main" names the entry in a sub-folder.
  const app = require(archivePath);
  assert.deepStrictEqual(
    { sum: app.sum, libName: app.libName, configured: app.configured, padded: app.padded, exported: app.exported, extra: app.extra },
    { sum: 5, libName: 'lib-index', configured: 'hello', padded: '007', exported: 'entry', extra: 'extra' });
  assert.strictEqual(app.filename, inArchive('src/main.js'));
  assert.strictEqual(app.dirname, inArchive('src'));
  assert.strictEqual(require(inArchive('src/main.js')), app);
  assert.deepStrictEqual(require(inArchive('data/config.json')), { greeting: 'hello' });
  // Through a link the module is its target's (the loader uses real paths).
  assert.strictEqual(require(inArchive('src/alias.js')), require(inArchive('src/lib/math.js')));
  assert.strictEqual(require.resolve(inArchive('current/math')), inArchive('src/lib/math.js'));
  assert.strictEqual(require.resolve(inArchive('current3/math')), inArchive('src/lib/math.js'));
  assert.strictEqual(require(inArchive('src/chained.js')), require(inArchive('src/lib/math.js')));
  // A package whose package.json starts with a byte-order mark.
  assert.strictEqual(require(inArchive('node_modules/bom')), 'bom');
  assert.throws(() => require(inArchive('src/none')), { code: 'MODULE_NOT_FOUND' });
  // Native add-ons load from the disk: the unpacked folder's file, or the packed one's disk copy.
  for (const name of ['native/unpacked', 'native/packed', 'natives/unpacked']) {
    const addon = require(inArchive(name));
    assert.strictEqual(addon.loaded(), true, name);
  }
  const maps = fs.readFileSync('/proc/self/maps', 'utf8');
  assert.ok(maps.includes(`${archivePath}.unpacked/native/unpacked.node`), 'the unpacked add-on is not mapped');
  assert.ok(maps.includes(new Archive(archivePath).extractFile('native/packed.node')), 'the packed add-on copy is not mapped');
}

function checkChildProcess() {
  // The unpacked program runs from the unpacked folder; a packed one from its disk copy.
  assert.strictEqual(childProcess.execFileSync(inArchive('bin/tool'), ['a'], { encoding: 'utf8' }), 'tool ran: a\n');
  assert.strictEqual(childProcess.spawnSync(inArchive('bin/packed-tool'), ['b'], { encoding: 'utf8' }).stdout, 'tool ran: b\n');
  // A packed program run without waiting: its link goes when it has ended.
  const child = childProcess.spawn(inArchive('bin/packed-tool'), ['d'], { stdio: ['ignore', 'pipe', 'inherit'] });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.on('exit', () => {
    assert.strictEqual(output, 'tool ran: d\n');
    assert.deepStrictEqual(fs.readdirSync(os.tmpdir()).filter((name) => name.startsWith('kestrane-program-')), []);
  });
  // Through a folder link, the unpacked program is still the one in the unpacked folder.
  assert.strictEqual(childProcess.execFileSync(inArchive('tools/tool'), ['c'], { encoding: 'utf8' }), 'tool ran: c\n');
}

// Worker threads have isolates of their own, made by the script runtime; the archive objects made there share
// the process's archives and are deleted when the worker ends, while the main thread's objects keep working.
async function checkWorker() {
  const { Worker } = require('worker_threads');
  const archive = new Archive(archivePath);
  const worker = new Worker(`
    const { workerData, parentPort } = require('worker_threads');
    const { Archive } = process._linkedBinding('kestrane_archive');
    globalThis.kept = new Archive(workerData);
    parentPort.postMessage({ listing: kept.readdir('src'), descriptor: kept.getFileDescriptorForTheArchive() });
  `, { eval: true, workerData: archivePath });
  const [answer] = await Promise.all([
    new Promise((resolve, reject) => { worker.once('message', resolve); worker.once('error', reject); }),
    new Promise((resolve) => worker.once('exit', resolve)),
  ]);
  assert.deepStrictEqual(answer, { listing: archive.readdir('src'), descriptor: archive.getFileDescriptorForTheArchive() });
  assert.strictEqual(archive.stat('src').type, 2);
}

(async () => {
  checkModule();
  await checkWorker();
  await checkReads();
  await checkStatusAndListings();
  checkRequire();
  checkChildProcess();
  console.log('check_archive.js: passed');
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
