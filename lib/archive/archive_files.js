// Files inside application archives, for the file-function and module-loader support of lib/archive/: a path
// such as "/opt/app/resources/app.pelk/lib/main.js" runs through the archive file as if it were a folder.
//
// Returns one object per environment (lib/archive/install.js makes it once): the script runtime's own file
// functions as they were before the support replaced them (`original`), and the archive queries in the shapes
// those functions answer in (Stats, Dirents, errors with code/errno/syscall/path).
//
// Archives do not change while a process runs (the native archive table keeps each one as first opened), so
// what a query finds is remembered per archive.

'use strict';

const { Buffer } = require('buffer');
const fs = require('fs');
const path = require('path');
const { fileURLToPath } = require('url');
const { Stats, BigIntStats, Dirent } = require('internal/fs/utils');
const { Archive, splitPath } = process._linkedBinding('kestrane_archive');

const kArchiveExtension = '.pelk';
// The module's node kinds.
const kFile = 1;
const kDirectory = 2;
const kLink = 3;
// As the native lookup: a chain of links longer than this is a cycle or might as well be.
const kMaxLinkHops = 40;

const kModes = {
  [kFile]: fs.constants.S_IFREG | 0o644,
  [kDirectory]: fs.constants.S_IFDIR | 0o755,
  [kLink]: fs.constants.S_IFLNK | 0o777,
};
const kDirentTypes = {
  [kFile]: fs.constants.UV_DIRENT_FILE ?? 1,
  [kDirectory]: fs.constants.UV_DIRENT_DIR ?? 2,
  [kLink]: fs.constants.UV_DIRENT_LINK ?? 3,
};

const kErrorTexts = {
  EACCES: 'permission denied',
  EEXIST: 'file already exists',
  EINVAL: 'invalid argument',
  EIO: 'i/o error',
  EISDIR: 'illegal operation on a directory',
  ELOOP: 'too many symbolic links encountered',
  ENOENT: 'no such file or directory',
  ENOTDIR: 'not a directory',
};

// Taken before any of them is replaced.
const original = {};
for (const name of ['readFileSync', 'readFile', 'readSync', 'read', 'statSync', 'lstatSync', 'realpathSync',
                    'openSync', 'open', 'accessSync', 'existsSync', 'readdirSync', 'copyFileSync', 'writeFileSync']) {
  original[name] = fs[name];
}
original.realpathSyncNative = fs.realpathSync.native;

// An error as the script runtime's file functions throw them. The system module is loaded with the first error,
// not with every start.
function fsError(code, syscall, filePath) {
  const error = new Error(`${code}: ${kErrorTexts[code]}, ${syscall} '${filePath}'`);
  error.errno = -require('os').constants.errno[code];
  error.code = code;
  error.syscall = syscall;
  error.path = filePath;
  return error;
}

function toPathString(value) {
  if (typeof value === 'string') return value;
  if (Buffer.isBuffer(value)) return value.toString();
  if (value instanceof URL && value.protocol === 'file:') return fileURLToPath(value);
  return null;
}

// An inner path as the index spells it, from the archive's root with '/' between names.
function innerName(text) {
  return text.split(/[\\/]+/).filter(Boolean).join('/');
}

class OpenedArchive {
  constructor(archivePath, archive) {
    this.path = archivePath;
    this.archive = archive;
    this.descriptor = archive.getFileDescriptorForTheArchive();
    this.entries = new Map();
    this.followed = new Map();
    this.realPaths = new Map();
    this.realArchivePath = undefined;
    this.diskStats = undefined;
  }

  // The module's kind query, remembered: {size, offset, type} or false.
  entry(inner) {
    let found = this.entries.get(inner);
    if (found === undefined) {
      found = this.archive.stat(inner);
      this.entries.set(inner, found);
    }
    return found;
  }

  // The node at `inner` with links at its end followed: {inner, entry} or {error}.
  follow(inner) {
    let found = this.followed.get(inner);
    if (found !== undefined) return found;
    let current = inner;
    found = { error: 'ELOOP' };
    for (let hops = 0; hops <= kMaxLinkHops; ++hops) {
      const entry = this.entry(current);
      if (!entry) {
        found = { error: 'ENOENT' };
        break;
      }
      if (entry.type !== kLink) {
        found = { inner: current, entry };
        break;
      }
      current = innerName(this.archive.readlink(current) || '');
    }
    this.followed.set(inner, found);
    return found;
  }

  // The inner path with every link on the way replaced by its target: a string or {error}.
  realInner(inner) {
    let found = this.realPaths.get(inner);
    if (found !== undefined) return found;
    let pending = inner === '' ? [] : inner.split('/');
    let resolved = '';
    let hops = 0;
    found = null;
    while (pending.length > 0 && found === null) {
      const candidate = resolved === '' ? pending[0] : `${resolved}/${pending[0]}`;
      const entry = this.entry(candidate);
      if (!entry) {
        found = { error: 'ENOENT' };
      } else if (entry.type === kLink) {
        // The target is spelled from the root: start over from there with what is left.
        if (++hops > kMaxLinkHops) found = { error: 'ELOOP' };
        const target = innerName(this.archive.readlink(candidate) || '');
        pending = [...(target === '' ? [] : target.split('/')), ...pending.slice(1)];
        resolved = '';
      } else {
        resolved = candidate;
        pending = pending.slice(1);
      }
    }
    if (found === null) found = resolved;
    this.realPaths.set(inner, found);
    return found;
  }

  // Where the archive file really is; asked once, like everything else about an archive.
  realPath() {
    if (this.realArchivePath === undefined) this.realArchivePath = original.realpathSync(this.path);
    return this.realArchivePath;
  }

  // The archive file's own status: entries share its owner, device and times.
  fileStats() {
    if (this.diskStats === undefined) this.diskStats = original.statSync(this.path, { bigint: true });
    return this.diskStats;
  }
}

// Archives by path. One that cannot be opened is asked for again next time, as the native table does.
const archives = new Map();
// Called once, when the environment opens its first archive of the application's: the runtime's own default
// application, which runs an application folder named on the command line, is none.
const firstArchiveListeners = [];
const defaultApplicationArchive =
  typeof process.resourcesPath === 'string' ? path.join(process.resourcesPath, 'default_app.pelk') : undefined;
let applicationArchiveOpened = false;

function onFirstArchive(listener) {
  if (applicationArchiveOpened) {
    listener();
    return;
  }
  firstArchiveListeners.push(listener);
}

function openArchive(archivePath) {
  let opened = archives.get(archivePath);
  if (opened === undefined) {
    let archive;
    try {
      archive = new Archive(archivePath);
    } catch {
      return null;
    }
    opened = new OpenedArchive(archivePath, archive);
    archives.set(archivePath, opened);
    if (!applicationArchiveOpened && archivePath !== defaultApplicationArchive) {
      applicationArchiveOpened = true;
      for (const listener of firstArchiveListeners.splice(0)) listener();
    }
  }
  return opened;
}

// {archive, inner, fullPath} for a path that runs through an archive that opens; null for any other path (the
// file functions then take it to the disk as they always did).
// Paths already split, by their absolute text: the module loader asks about the same few paths many times.
// Kept to a bound so that a program that looks up ever new names does not keep them all.
const locatedPaths = new Map();
const kMaxLocated = 10000;

function locate(value) {
  const text = toPathString(value);
  // Most paths a program uses are nowhere near an archive; they cost one substring search.
  if (text === null || !text.includes(kArchiveExtension)) return null;
  // Asked again as it was written first, the path needs no resolving.
  const asWritten = locatedPaths.get(text);
  if (asWritten !== undefined) return asWritten;
  const fullPath = path.resolve(text);
  const known = locatedPaths.get(fullPath);
  if (known !== undefined) return known;
  const split = splitPath(fullPath);
  if (!split || !split.isPelk) return null;
  const archive = openArchive(split.pelkPath);
  if (!archive) return null;
  const found = { archive, inner: innerName(split.filePath), fullPath };
  if (locatedPaths.size >= kMaxLocated) locatedPaths.clear();
  locatedPaths.set(fullPath, found);
  // A relative path is not kept as written: the working folder may change.
  if (text !== fullPath && path.isAbsolute(text)) locatedPaths.set(text, found);
  return found;
}

function makeStats(archive, entry, bigint) {
  const disk = archive.fileStats();
  const mode = kModes[entry.type];
  const size = entry.type === kFile ? entry.size : 0;
  const blocks = Math.ceil(size / 512);
  if (bigint) {
    return new BigIntStats(disk.dev, BigInt(mode), 1n, disk.uid, disk.gid, 0n, 4096n, 0n, BigInt(size), BigInt(blocks),
                           disk.atimeNs, disk.mtimeNs, disk.ctimeNs, disk.birthtimeNs);
  }
  const ms = (ns) => Number(ns) / 1e6;
  return new Stats(Number(disk.dev), mode, 1, Number(disk.uid), Number(disk.gid), 0, 4096, 0, size, blocks,
                   ms(disk.atimeNs), ms(disk.mtimeNs), ms(disk.ctimeNs), ms(disk.birthtimeNs));
}

// Status of the node at a located path; throws the script runtime's error when there is none.
function statEntry(located, followLinks, bigint, syscall) {
  const { archive, inner, fullPath } = located;
  if (!followLinks) {
    const entry = archive.entry(inner);
    if (!entry) throw fsError('ENOENT', syscall, fullPath);
    return makeStats(archive, entry, bigint);
  }
  const found = archive.follow(inner);
  if (found.error) throw fsError(found.error, syscall, fullPath);
  return makeStats(archive, found.entry, bigint);
}

function realPath(located, syscall) {
  const { archive, inner, fullPath } = located;
  const resolved = archive.realInner(inner);
  if (typeof resolved !== 'string') throw fsError(resolved.error, syscall, fullPath);
  const archiveReal = archive.realPath();
  return resolved === '' ? archiveReal : `${archiveReal}/${resolved}`;
}

// The directory at a located path with links followed: {archive, inner} of the directory itself.
function directoryOf(located, syscall) {
  const { archive, inner, fullPath } = located;
  const found = archive.follow(inner);
  if (found.error) throw fsError(found.error, syscall, fullPath);
  if (found.entry.type !== kDirectory) throw fsError('ENOTDIR', syscall, fullPath);
  return found.inner;
}

function namesIn(archive, inner, syscall, fullPath) {
  const names = archive.archive.readdir(inner);
  if (!Array.isArray(names)) throw fsError('EIO', syscall, fullPath);
  return names;
}

// The names in the directory at a located path (the archive itself lists its root). A recursive listing goes
// through the tree level by level as the script runtime's own does: names relative to the directory, into
// linked folders too when only names are asked for, and only into real folders when entries are. An entry's
// path is its folder's, as a listing gives it, or its own, as an opened directory gives it.
function listDirectory(located, withFileTypes, syscall, { recursive = false, entryPaths = false } = {}) {
  const { archive, fullPath } = located;
  const top = directoryOf(located, syscall);
  const results = [];
  const pending = [{ inner: top, relative: '' }];
  for (let i = 0; i < pending.length; ++i) {
    const { inner, relative } = pending[i];
    for (const name of namesIn(archive, inner, syscall, fullPath)) {
      const childInner = inner === '' ? name : `${inner}/${name}`;
      const childRelative = relative === '' ? name : `${relative}/${name}`;
      const entry = archive.entry(childInner);
      const type = entry ? entry.type : kFile;
      if (withFileTypes) {
        const folder = relative === '' ? fullPath : `${fullPath}/${relative}`;
        results.push(new Dirent(name, kDirentTypes[type], folder, entryPaths ? `${folder}/${name}` : folder));
      } else {
        results.push(childRelative);
      }
      if (!recursive) continue;
      const followed = withFileTypes ? { inner: childInner, entry } : archive.follow(childInner);
      if (followed.entry && followed.entry.type === kDirectory) {
        pending.push({ inner: followed.inner, relative: childRelative });
      }
    }
  }
  return results;
}

// The text of the link at a located path, as the link on the disk would hold it: relative to its folder.
function readLink(located, syscall) {
  const { archive, inner, fullPath } = located;
  const entry = archive.entry(inner);
  if (!entry) throw fsError('ENOENT', syscall, fullPath);
  if (entry.type !== kLink) throw fsError('EINVAL', syscall, fullPath);
  const target = innerName(archive.archive.readlink(inner) || '');
  const slash = inner.lastIndexOf('/');
  const folder = slash < 0 ? '' : archive.realInner(inner.slice(0, slash));
  if (typeof folder !== 'string') throw fsError(folder.error, syscall, fullPath);
  return path.posix.relative(`/${folder}`, `/${target}`) || '.';
}

// The file at a located path, links followed: {archive, inner, info} with the module's entry record.
function fileRecord(located, syscall) {
  const { archive, inner, fullPath } = located;
  const found = archive.follow(inner);
  if (found.error) throw fsError(found.error, syscall, fullPath);
  if (found.entry.type !== kFile) throw fsError('EISDIR', syscall, fullPath);
  const info = archive.archive.getFileInfo(found.inner);
  if (!info) throw fsError('ENOENT', syscall, fullPath);
  // With every link on the way resolved: an unpacked file behind a folder link is where its real path says.
  const real = archive.realInner(inner);
  return { archive, inner: typeof real === 'string' ? real : found.inner, info, fullPath };
}

// A packed entry's bytes are the archive's own, and an archive whose index the build recorded says what they
// must hash to: anything else means the file was changed after packing, and nothing may run from it.
function checkIntegrity(record, bytes) {
  const { integrity } = record.info;
  if (!integrity) return;
  const digest = require('crypto').createHash('sha256').update(bytes).digest('hex');
  if (digest !== integrity.hash) {
    const text = `Integrity check failed for ${record.fullPath}: expected ${integrity.hash}, read ${digest}`;
    process._rawDebug(text);
    // A worker thread (the module hooks' thread among them) may not call abort(); the signal ends the whole
    // process all the same. Until it arrives, nothing read is handed on.
    if (require('worker_threads').isMainThread) process.abort();
    process.kill(process.pid, 'SIGABRT');
    throw new Error(text);
  }
}

// Where a located file is on the disk: the unpacked folder's file, or a temporary copy the archive keeps.
function diskPath(located, syscall) {
  const record = fileRecord(located, syscall);
  const extracted = record.archive.archive.extractFile(record.inner);
  if (typeof extracted !== 'string') throw fsError('EIO', syscall, located.fullPath);
  return extracted;
}

function readFileBytes(located, syscall) {
  const record = fileRecord(located, syscall);
  if (record.info.unpacked) return original.readFileSync(diskPath(located, syscall));
  const { size, offset } = record.info;
  // Memory of its own rather than a share of the small-buffer pool: the module hooks hand a module's bytes
  // over to the loader's thread, which moves an unshared buffer and would copy the whole pool.
  const bytes = Buffer.allocUnsafeSlow(size);
  let done = 0;
  while (done < size) {
    const count = original.readSync(record.archive.descriptor, bytes, done, size - done, offset + done);
    if (count === 0) throw fsError('EIO', syscall, located.fullPath);
    done += count;
  }
  checkIntegrity(record, bytes);
  return bytes;
}

function readFileBytesAsync(located, syscall, callback) {
  let record;
  try {
    record = fileRecord(located, syscall);
  } catch (error) {
    return process.nextTick(callback, error);
  }
  if (record.info.unpacked) {
    let disk;
    try {
      disk = diskPath(located, syscall);
    } catch (error) {
      return process.nextTick(callback, error);
    }
    return original.readFile(disk, callback);
  }
  const { size, offset } = record.info;
  const bytes = Buffer.allocUnsafe(size);
  const readFrom = (done) => {
    if (done === size) {
      checkIntegrity(record, bytes);
      return callback(null, bytes);
    }
    original.read(record.archive.descriptor, bytes, done, size - done, offset + done, (error, count) => {
      if (error) return callback(error);
      if (count === 0) return callback(fsError('EIO', syscall, located.fullPath));
      readFrom(done + count);
    });
  };
  readFrom(0);
}

function isArchiveItself(located) {
  return located.inner === '';
}

return {
  original,
  onFirstArchive,
  kFile,
  kDirectory,
  kLink,
  fsError,
  locate,
  isArchiveItself,
  statEntry,
  realPath,
  listDirectory,
  readLink,
  fileRecord,
  diskPath,
  readFileBytes,
  readFileBytesAsync,
};
