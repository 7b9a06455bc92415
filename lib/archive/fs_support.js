// The script runtime's file functions on paths inside application archives: reading, status, existence,
// access, real paths, listings (also recursive, also as opened directories), link texts, copies out of the
// archive and descriptors for reading. Paths elsewhere, and the archive file itself where
// its bytes or status are asked for, go to the disk exactly as before. Writing into an archive is not offered:
// those calls reach the disk, where the archive is a file and not a folder, and fail there.
//
// Returns install(files), files being lib/archive/archive_files.js's object.

'use strict';

const { Buffer } = require('buffer');
const fs = require('fs');
const { ERR_DIR_CLOSED } = require('internal/errors').codes;
const { BuiltinModule } = require('internal/bootstrap/realm');

// Calls replace(promises) with the promise forms' object before any module gets it: at once when the module is
// loaded already, else as its first load ends (an own property in front of the prototype's method, removed on
// that first use; a load that requires the module back while it loads gets the unfinished module, as always).
function whenPromiseModuleLoads(replace) {
  const builtin = BuiltinModule.map.get('internal/fs/promises');
  if (builtin.loaded) {
    replace(builtin.exports.exports);
    return;
  }
  builtin.compileForInternalLoader = function compileForInternalLoader() {
    delete this.compileForInternalLoader;
    const moduleExports = this.compileForInternalLoader();
    replace(moduleExports.exports);
    return moduleExports;
  };
}

function optionsOf(options) {
  if (typeof options === 'string') return { encoding: options };
  if (options !== null && typeof options === 'object') return options;
  return {};
}

function encodePath(text, options) {
  return optionsOf(options).encoding === 'buffer' ? Buffer.from(text) : text;
}

// What a read gives: the bytes, or their text in the options' encoding.
function decode(bytes, options) {
  const { encoding } = optionsOf(options);
  return encoding && encoding !== 'buffer' ? bytes.toString(encoding) : bytes;
}

// Only descriptors for reading are handed out for archive files: each is a descriptor of its own on the file's
// disk copy, so reads, fstat and close behave as for any file.
function isReadOnly(flags) {
  if (flags === undefined || flags === null) return true;
  if (typeof flags === 'string') return flags === 'r' || flags === 'rs' || flags === 'sr';
  const { O_WRONLY, O_RDWR, O_CREAT, O_TRUNC, O_APPEND } = fs.constants;
  return typeof flags === 'number' && (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) === 0;
}

// Splits (path, [options...], callback) as the callback functions take them.
function callbackOf(args) {
  const callback = args[args.length - 1];
  if (typeof callback !== 'function') return { callback: undefined, options: args };
  return { callback, options: args.slice(0, -1) };
}

// A directory opened inside an archive: its entries, listed when it was opened, handed out one by one.
class ArchiveDir {
  #path;
  #entries;
  #closed = false;

  constructor(dirPath, entries) {
    this.#path = dirPath;
    this.#entries = entries;
  }

  get path() {
    return this.#path;
  }

  #checkOpen() {
    if (this.#closed) throw new ERR_DIR_CLOSED();
  }

  readSync() {
    this.#checkOpen();
    return this.#entries.shift() ?? null;
  }

  read(callback) {
    if (typeof callback !== 'function') return new Promise((resolve) => resolve(this.readSync()));
    let entry;
    try {
      entry = this.readSync();
    } catch (error) {
      return process.nextTick(callback, error);
    }
    process.nextTick(callback, null, entry);
  }

  closeSync() {
    this.#checkOpen();
    this.#closed = true;
  }

  close(callback) {
    if (typeof callback !== 'function') return new Promise((resolve) => resolve(this.closeSync()));
    try {
      this.closeSync();
    } catch (error) {
      return process.nextTick(callback, error);
    }
    process.nextTick(callback, null);
  }

  async *[Symbol.asyncIterator]() {
    try {
      for (let entry; (entry = this.readSync()) !== null;) yield entry;
    } finally {
      if (!this.#closed) this.closeSync();
    }
  }
}

return function install(files) {
  const { original, locate, isArchiveItself, fsError } = files;

  // Not finding the entry gives undefined when asked so (the synchronous forms' option), as on the disk.
  function statOrNothing(located, followLinks, options, syscall) {
    const { bigint, throwIfNoEntry } = optionsOf(options);
    try {
      return files.statEntry(located, followLinks, bigint === true, syscall);
    } catch (error) {
      if (throwIfNoEntry === false && error.code === 'ENOENT') return undefined;
      throw error;
    }
  }

  // Each operation once, synchronously: (located, ...options) => result. The callback and promise forms call
  // the same operation; `onDisk(located)` tells which located paths still belong to the disk.
  const operations = {
    readFile: {
      onDisk: isArchiveItself,
      run(located, options) {
        return decode(files.readFileBytes(located, 'open'), options);
      },
    },
    stat: {
      onDisk: isArchiveItself,
      run(located, options) {
        return statOrNothing(located, true, options, 'stat');
      },
    },
    lstat: {
      onDisk: isArchiveItself,
      run(located, options) {
        return statOrNothing(located, false, options, 'lstat');
      },
    },
    access: {
      onDisk: isArchiveItself,
      run(located, mode) {
        files.statEntry(located, true, false, 'access');
        // The archive is read-only.
        if (typeof mode === 'number' && (mode & fs.constants.W_OK) !== 0) {
          throw fsError('EACCES', 'access', located.fullPath);
        }
      },
    },
    realpath: {
      onDisk: isArchiveItself,
      run(located, options) {
        return encodePath(files.realPath(located, 'realpath'), options);
      },
    },
    readdir: {
      onDisk: () => false,
      run(located, options) {
        const { withFileTypes, encoding, recursive } = optionsOf(options);
        const names = files.listDirectory(located, withFileTypes === true, 'scandir', { recursive: recursive === true });
        return !withFileTypes && encoding === 'buffer' ? names.map((name) => Buffer.from(name)) : names;
      },
    },
    readlink: {
      onDisk: isArchiveItself,
      run(located, options) {
        return encodePath(files.readLink(located, 'readlink'), options);
      },
    },
    // Copying out of an archive extracts a file; copying into one reaches the disk and fails there.
    copyFile: {
      onDisk: isArchiveItself,
      run(located, destination, mode) {
        const record = files.fileRecord(located, 'copyfile');
        if (record.info.unpacked) {
          return original.copyFileSync(files.diskPath(located, 'copyfile'), destination, mode);
        }
        const bytes = files.readFileBytes(located, 'copyfile');
        const exclusive = typeof mode === 'number' && (mode & fs.constants.COPYFILE_EXCL) !== 0;
        original.writeFileSync(destination, bytes, { flag: exclusive ? 'wx' : 'w', mode: 0o644 });
      },
    },
    opendir: {
      onDisk: () => false,
      run(located) {
        return new ArchiveDir(located.fullPath, files.listDirectory(located, true, 'opendir', { entryPaths: true }));
      },
    },
    open: {
      onDisk: isArchiveItself,
      // The file's disk path, which the script runtime's own open then opens.
      run(located) {
        return files.diskPath(located, 'open');
      },
    },
  };

  function locateFor(operation, target, flags) {
    if (operation === operations.open && !isReadOnly(flags)) return null;
    const located = locate(target);
    return located && !operation.onDisk(located) ? located : null;
  }

  function replaceSync(object, name, operation, after = (result) => result, previous = object[name]) {
    object[name] = function (target, ...options) {
      const located = locateFor(operation, target, options[0]);
      if (!located) return Reflect.apply(previous, this, [target, ...options]);
      return after(operation.run(located, ...options), previous, options);
    };
  }

  // The script runtime loads its opened-directory module with the first read of one of its functions: the
  // replacements read it when a path outside every archive first needs it.
  const directoryFunction = (name) =>
    function (...args) {
      return Reflect.apply(require('internal/fs/dir')[name], this, args);
    };

  // open hands the disk copy to the script runtime's own open.
  const openCopy = (diskFile, previous, options) => Reflect.apply(previous, fs, [diskFile, ...options]);

  replaceSync(fs, 'readFileSync', operations.readFile);
  replaceSync(fs, 'statSync', operations.stat);
  replaceSync(fs, 'lstatSync', operations.lstat);
  replaceSync(fs, 'accessSync', operations.access);
  replaceSync(fs, 'readdirSync', operations.readdir);
  replaceSync(fs, 'openSync', operations.open, openCopy);
  replaceSync(fs, 'readlinkSync', operations.readlink);
  replaceSync(fs, 'copyFileSync', operations.copyFile);
  replaceSync(fs, 'opendirSync', operations.opendir, undefined, directoryFunction('opendirSync'));
  const previousRealpathSyncNative = fs.realpathSync.native;
  replaceSync(fs, 'realpathSync', operations.realpath);
  fs.realpathSync.native = previousRealpathSyncNative;
  replaceSync(fs.realpathSync, 'native', operations.realpath);

  const previousExistsSync = fs.existsSync;
  fs.existsSync = function existsSync(target) {
    const located = locate(target);
    if (!located || isArchiveItself(located)) return previousExistsSync(target);
    try {
      files.statEntry(located, true, false, 'access');
      return true;
    } catch {
      return false;
    }
  };

  // Callback forms: the answer comes on a later tick, as it would from the disk.
  function replaceCallback(object, name, operation, previous = object[name]) {
    const replacement = function (target, ...args) {
      const { callback, options } = callbackOf(args);
      const located = callback && locateFor(operation, target, options[0]);
      if (!located) return Reflect.apply(previous, this, [target, ...args]);
      if (operation === operations.readFile) {
        return files.readFileBytesAsync(located, 'open', (error, bytes) => {
          if (error) return callback(error);
          callback(null, decode(bytes, options[0]));
        });
      }
      let result;
      try {
        result = operation.run(located, ...options);
      } catch (error) {
        return process.nextTick(callback, error);
      }
      if (operation === operations.open) return Reflect.apply(previous, this, [result, ...args]);
      process.nextTick(callback, null, result);
    };
    object[name] = replacement;
  }

  replaceCallback(fs, 'readFile', operations.readFile);
  replaceCallback(fs, 'stat', operations.stat);
  replaceCallback(fs, 'lstat', operations.lstat);
  replaceCallback(fs, 'access', operations.access);
  replaceCallback(fs, 'readdir', operations.readdir);
  replaceCallback(fs, 'open', operations.open);
  replaceCallback(fs, 'readlink', operations.readlink);
  replaceCallback(fs, 'copyFile', operations.copyFile);
  replaceCallback(fs, 'opendir', operations.opendir, directoryFunction('opendir'));
  const previousRealpathNative = fs.realpath.native;
  replaceCallback(fs, 'realpath', operations.realpath);
  fs.realpath.native = previousRealpathNative;
  replaceCallback(fs.realpath, 'native', operations.realpath);

  const previousExists = fs.exists;
  fs.exists = function exists(target, callback) {
    const located = locate(target);
    if (!located || isArchiveItself(located) || typeof callback !== 'function') {
      return Reflect.apply(previousExists, this, [target, callback]);
    }
    process.nextTick(callback, fs.existsSync(target));
  };

  // Promise forms, replaced when the promise module is first loaded, by a script or by the script runtime's own
  // modules (fs.promises, fs/promises and the ES-module loader all take it through the internal loader): most
  // processes never load it, and loading it costs a start-up a tenth of its time.
  whenPromiseModuleLoads(replacePromiseForms);
  function replacePromiseForms(promises) {
    for (const [name, operation] of Object.entries(operations)) {
      const previous = promises[name];
      if (typeof previous !== 'function') continue;
      promises[name] = async function (target, ...options) {
        const located = locateFor(operation, target, options[0]);
        if (!located) return Reflect.apply(previous, this, [target, ...options]);
        if (operation === operations.readFile) {
          const bytes = await new Promise((resolve, reject) => {
            files.readFileBytesAsync(located, 'open', (error, result) => (error ? reject(error) : resolve(result)));
          });
          return decode(bytes, options[0]);
        }
        const result = operation.run(located, ...options);
        return operation === operations.open ? Reflect.apply(previous, this, [result, ...options]) : result;
      };
    }
  }
};
