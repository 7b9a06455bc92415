#!/usr/bin/env node
// Packs an application folder into an archive ("app.pelk") that the runtime loads as its application.
//
//   node tools/pelk-pack.js <folder> <out.pelk> [--unpack <glob>]...
//
// Files that match an --unpack glob are not stored in the archive but copied into the folder beside it,
// "<out.pelk>.unpacked/", at the same relative path (for native add-ons and anything else that must be a real
// file). A glob without '/' matches file names ("*.node"); one with '/' matches paths from the folder's top
// ("native/**"). '*' and '?' stay within one path segment, '**' spans segments, "{a,b}" is either.
//
// Every file gets an integrity record (SHA-256 of the whole content and of each 4 MiB block). The SHA-256 of the
// index text is printed last: a build with the archive-header-integrity fuse expects it in
// KESTRANE_ARCHIVE_HEADER_HASHES as "<path under resources>=<digest>".
//
// Layout (little-endian): u32 4, u32 H, u32 H-4, i32 L, L bytes of JSON index, zero padding to make H a multiple
// of 4, then the data area; a packed file's bytes start at 8 + H + its offset.
//
// The index keys are the format's; src/archive/archive_format.h holds the same list, and the packer test reads a
// packed archive back with the C++ reader.
//
//   node              key            JSON type           meaning
//   directory         "files"        object name->node   the entries of the directory
//   link              "link"         string              target, from the archive root, '/' or '\' separated
//   file              "size"         integer             content length in bytes
//   file              "unpacked"     boolean, optional   true: the content is in the unpacked folder
//   packed file       "offset"       decimal string      start of the content in the data area
//   file              "executable"   boolean, optional   the executable flag
//   file              "integrity"    object, optional    the integrity record:
//     integrity       "algorithm"    string              "SHA256"
//     integrity       "hash"         string              SHA-256 of the whole content, lower-case hex
//     integrity       "blockSize"    integer > 0         length of the blocks the content is cut into
//     integrity       "blocks"       array of strings    SHA-256 of each block, lower-case hex, in order
//
// Plain Node.js with no packages, so that it also runs in the runtime's own script mode.

'use strict';

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const KEYS = {
  childTable: 'files',
  linkTarget: 'link',
  contentLength: 'size',
  unpacked: 'unpacked',
  dataPosition: 'offset',
  executable: 'executable',
  integrity: 'integrity',
  digestAlgorithm: 'algorithm',
  wholeDigest: 'hash',
  blockSize: 'blockSize',
  blockDigests: 'blocks',
};
const ALGORITHM = 'SHA256';
const UNPACKED_FOLDER_EXTENSION = 'unpacked';
const BLOCK_SIZE = 4 * 1024 * 1024;
// The index holds sizes as 32-bit integers.
const MAX_FILE_SIZE = 0x7fffffff;
// The reader refuses an index whose objects and arrays nest deeper than this.
const MAX_INDEX_NESTING = 200;
const CHUNK = 1024 * 1024;

class UsageError extends Error {}

function parseArguments(argv) {
  const positional = [];
  const unpack = [];
  for (let i = 0; i < argv.length; ++i) {
    const argument = argv[i];
    if (argument === '--unpack') {
      if (i + 1 >= argv.length) throw new UsageError('--unpack needs a glob');
      unpack.push(argv[++i]);
    } else if (argument.startsWith('--unpack=')) {
      unpack.push(argument.slice('--unpack='.length));
    } else if (argument === '-h' || argument === '--help') {
      throw new UsageError('');
    } else if (argument.startsWith('--')) {
      throw new UsageError(`unknown option ${argument}`);
    } else {
      positional.push(argument);
    }
  }
  if (positional.length !== 2) throw new UsageError('expected a folder and an output file');
  return {folder: positional[0], output: positional[1], unpack};
}

function globToRegExp(glob) {
  let source = '';
  for (let i = 0; i < glob.length; ++i) {
    const c = glob[i];
    if (c === '*' && glob[i + 1] === '*') {
      i += 1;
      if (glob[i + 1] === '/') {
        i += 1;
        source += '(?:.*/)?';
      } else {
        source += '.*';
      }
    } else if (c === '*') {
      source += '[^/]*';
    } else if (c === '?') {
      source += '[^/]';
    } else if (c === '{') {
      const end = glob.indexOf('}', i);
      if (end < 0) throw new UsageError(`unclosed '{' in ${glob}`);
      source += '(?:' + glob.slice(i + 1, end).split(',').map(escapeRegExp).join('|') + ')';
      i = end;
    } else {
      source += escapeRegExp(c);
    }
  }
  return new RegExp('^' + source + '$');
}

function escapeRegExp(text) {
  return text.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');
}

function makeUnpackTest(globs) {
  const tests = globs.map((glob) => {
    const pattern = globToRegExp(glob);
    return glob.includes('/') ? (relative) => pattern.test(relative)
                              : (relative) => pattern.test(relative.slice(relative.lastIndexOf('/') + 1));
  });
  return (relative) => tests.some((test) => test(relative));
}

// File names in byte order, as the reader lists them.
function sortedNames(folder) {
  return fs.readdirSync(folder).sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)));
}

// Reads a file once: hashes it whole and block by block, and hands every chunk to `sink`.
function hashFile(file, size, sink) {
  const whole = crypto.createHash('sha256');
  const blocks = [];
  let block = crypto.createHash('sha256');
  let inBlock = 0;
  const buffer = Buffer.alloc(CHUNK);
  const fd = fs.openSync(file, 'r');
  try {
    let done = 0;
    while (done < size) {
      const got = fs.readSync(fd, buffer, 0, Math.min(CHUNK, size - done), done);
      if (got === 0) throw new Error(`${file} became shorter while it was packed`);
      let at = 0;
      while (at < got) {
        const take = Math.min(got - at, BLOCK_SIZE - inBlock);
        const slice = buffer.subarray(at, at + take);
        whole.update(slice);
        block.update(slice);
        sink(slice);
        inBlock += take;
        at += take;
        if (inBlock === BLOCK_SIZE) {
          blocks.push(block.digest('hex'));
          block = crypto.createHash('sha256');
          inBlock = 0;
        }
      }
      done += got;
    }
  } finally {
    fs.closeSync(fd);
  }
  // The last, shorter block; an empty file has one block, the digest of nothing.
  if (inBlock > 0 || size === 0) blocks.push(block.digest('hex'));
  return {
    [KEYS.digestAlgorithm]: ALGORITHM,
    [KEYS.wholeDigest]: whole.digest('hex'),
    [KEYS.blockSize]: BLOCK_SIZE,
    [KEYS.blockDigests]: blocks,
  };
}

function writeAll(fd, buffer) {
  let done = 0;
  while (done < buffer.length) done += fs.writeSync(fd, buffer, done, buffer.length - done);
}

// Objects and arrays nested in a JSON value, counting the value itself.
function nestingOf(value) {
  if (value === null || typeof value !== 'object') return 0;
  let deepest = 0;
  for (const member of Object.values(value)) deepest = Math.max(deepest, nestingOf(member));
  return deepest + 1;
}

// The path with every link resolved, also for a path whose end does not exist yet.
function realPathOf(target) {
  const missing = [];
  let existing = target;
  for (;;) {
    try {
      return path.join(fs.realpathSync(existing), ...missing.reverse());
    } catch (error) {
      if (error.code !== 'ENOENT') throw error;
      const parent = path.dirname(existing);
      if (parent === existing) return target;
      missing.push(path.basename(existing));
      existing = parent;
    }
  }
}

function isInside(inner, outer) {
  const relative = path.relative(outer, inner);
  return relative === '' || (relative !== '..' && !relative.startsWith('..' + path.sep) && !path.isAbsolute(relative));
}

// The packer writes nothing into the folder it packs, nor anywhere the folder lies: an output that overlaps the
// input would be packed into itself or, when replaced, take the input with it.
function refuseOverlap(root, archivePath, unpackedFolder) {
  for (const output of [archivePath, unpackedFolder]) {
    const real = realPathOf(output);
    if (isInside(real, root)) throw new Error(`${output} lies inside the folder being packed`);
    if (isInside(root, real)) throw new Error(`the folder being packed lies inside ${output}`);
  }
}

function removeIfPresent(target) {
  fs.rmSync(target, {recursive: true, force: true});
}

function pack({folder, output, unpack}) {
  const root = path.resolve(folder);
  if (!fs.statSync(root).isDirectory()) throw new Error(`${folder} is not a folder`);
  const archivePath = path.resolve(output);
  const unpackedFolder = `${archivePath}.${UNPACKED_FOLDER_EXTENSION}`;
  refuseOverlap(fs.realpathSync(root), archivePath, unpackedFolder);
  // The new pair is built under names of its own and replaces the old pair only once it is complete, so that a
  // failed pack leaves the previous archive and its unpacked folder as they were.
  const dataPath = `${archivePath}.data-${process.pid}.tmp`;
  const partialPath = `${archivePath}.${process.pid}.tmp`;
  const partialUnpacked = `${unpackedFolder}.${process.pid}.tmp`;
  const previousUnpacked = `${unpackedFolder}.old-${process.pid}.tmp`;
  const isUnpacked = makeUnpackTest(unpack);

  fs.mkdirSync(path.dirname(archivePath), {recursive: true});
  const counts = {files: 0, unpacked: 0, links: 0};
  const dataFd = fs.openSync(dataPath, 'w');
  let dataOpen = true;
  let dataSize = 0;
  try {
    const walk = (folderPath, relativeFolder) => {
      const table = {};
      for (const name of sortedNames(folderPath)) {
        const absolute = path.join(folderPath, name);
        const relative = relativeFolder ? `${relativeFolder}/${name}` : name;
        // The reader takes '\\' as a separator, like '/': such a name could be listed but never read.
        if (name.includes('\\')) throw new Error(`${relative}: a name with '\\' cannot be read from an archive`);
        const stat = fs.lstatSync(absolute);
        if (stat.isSymbolicLink()) {
          const target = path.resolve(folderPath, fs.readlinkSync(absolute));
          const fromRoot = path.relative(root, target);
          if (fromRoot === '..' || fromRoot.startsWith('..' + path.sep) || path.isAbsolute(fromRoot)) {
            throw new Error(`${relative} links outside the folder`);
          }
          if (!fs.existsSync(target)) throw new Error(`${relative} links to nothing`);
          table[name] = {[KEYS.linkTarget]: fromRoot.split(path.sep).join('/')};
          counts.links += 1;
        } else if (stat.isDirectory()) {
          table[name] = {[KEYS.childTable]: walk(absolute, relative)};
        } else if (stat.isFile()) {
          if (stat.size > MAX_FILE_SIZE) throw new Error(`${relative} is larger than an archive entry can be`);
          const node = {[KEYS.contentLength]: stat.size};
          if (isUnpacked(relative)) {
            const copy = path.join(partialUnpacked, ...relative.split('/'));
            fs.mkdirSync(path.dirname(copy), {recursive: true});
            fs.copyFileSync(absolute, copy);
            fs.chmodSync(copy, stat.mode & 0o7777);
            node[KEYS.unpacked] = true;
            node[KEYS.integrity] = hashFile(absolute, stat.size, () => {});
            counts.unpacked += 1;
          } else {
            node[KEYS.dataPosition] = String(dataSize);
            node[KEYS.integrity] = hashFile(absolute, stat.size, (slice) => writeAll(dataFd, slice));
            dataSize += stat.size;
          }
          if (stat.mode & 0o100) node[KEYS.executable] = true;
          table[name] = node;
          counts.files += 1;
        } else {
          throw new Error(`${relative} is neither a file, a folder nor a link`);
        }
      }
      return table;
    };
    const index = {[KEYS.childTable]: walk(root, '')};
    fs.closeSync(dataFd);
    dataOpen = false;

    const nesting = nestingOf(index);
    if (nesting > MAX_INDEX_NESTING) {
      throw new Error(`the folder is too deep: its index nests ${nesting} levels, an archive opens with at most ` +
                      `${MAX_INDEX_NESTING}`);
    }
    const text = Buffer.from(JSON.stringify(index), 'utf8');
    if (text.length > 0x7fffffff - 8) throw new Error('the index is too large');
    const padding = (4 - (text.length % 4)) % 4;
    const indexRecordLength = 8 + text.length + padding;
    const header = Buffer.alloc(8 + indexRecordLength);
    header.writeUInt32LE(4, 0);
    header.writeUInt32LE(indexRecordLength, 4);
    header.writeUInt32LE(indexRecordLength - 4, 8);
    header.writeInt32LE(text.length, 12);
    text.copy(header, 16);

    const outFd = fs.openSync(partialPath, 'w');
    try {
      writeAll(outFd, header);
      const data = fs.openSync(dataPath, 'r');
      try {
        const buffer = Buffer.alloc(CHUNK);
        for (let got; (got = fs.readSync(data, buffer, 0, CHUNK, null)) > 0;) writeAll(outFd, buffer.subarray(0, got));
      } finally {
        fs.closeSync(data);
      }
      fs.fsyncSync(outFd);
    } finally {
      fs.closeSync(outFd);
    }

    // Each of the pair appears whole or not at all; should the swap fail, the previous unpacked folder returns.
    const hadUnpacked = fs.existsSync(unpackedFolder);
    if (hadUnpacked) fs.renameSync(unpackedFolder, previousUnpacked);
    try {
      if (counts.unpacked > 0) fs.renameSync(partialUnpacked, unpackedFolder);
      fs.renameSync(partialPath, archivePath);
    } catch (error) {
      if (hadUnpacked) {
        removeIfPresent(unpackedFolder);
        fs.renameSync(previousUnpacked, unpackedFolder);
      }
      throw error;
    }
    removeIfPresent(previousUnpacked);

    return {counts, size: header.length + dataSize, indexDigest: crypto.createHash('sha256').update(text).digest('hex')};
  } finally {
    if (dataOpen) fs.closeSync(dataFd);
    for (const leftover of [dataPath, partialPath, partialUnpacked]) removeIfPresent(leftover);
  }
}

function main(argv) {
  let options;
  try {
    options = parseArguments(argv);
  } catch (error) {
    if (!(error instanceof UsageError)) throw error;
    if (error.message) console.error(`pelk-pack: ${error.message}`);
    console.error('usage: pelk-pack.js <folder> <out.pelk> [--unpack <glob>]...');
    return 2;
  }
  try {
    const {counts, size, indexDigest} = pack(options);
    console.log(`${options.output}: ${counts.files} files (${counts.unpacked} unpacked), ${counts.links} links, ` +
                `${size} bytes`);
    console.log(`index sha256: ${indexDigest}`);
    return 0;
  } catch (error) {
    console.error(`pelk-pack: ${error.message}`);
    return 1;
  }
}

process.exitCode = main(process.argv.slice(2));
