// The CommonJS module loader on files inside application archives: relative requires, folders with index
// files, package.json "main" and "exports", node_modules packages and JSON files resolve and load there as on
// the disk, and native add-ons load from their disk path (the unpacked folder, or a temporary copy).
//
// The loader reads the disk through three doors of its own besides the `fs` functions (which
// lib/archive/fs_support.js already covers): its status query (Module._stat), its package.json reader (the
// package-json-reader module's functions, read at call time, and Module._readPackage) and process.dlopen. This
// script puts an archive-aware form in each; every path outside an archive still takes the old way.
//
// Returns install(files), files being lib/archive/archive_files.js's object.

'use strict';

const path = require('path');
const { Module } = require('internal/modules/cjs/loader');
const packageJsonReader = require('internal/modules/package_json_reader');

// The loader's status codes.
const kStatFile = 0;
const kStatDirectory = 1;
const kStatNotFound = -2;

return function install(files) {
  const { locate, kDirectory } = files;

  // Module._stat: 0 for a file, 1 for a folder (the archive itself is one to the loader), negative when absent.
  const previousStat = Module._stat;
  function archiveStat(filename) {
    const located = locate(filename);
    if (!located) return previousStat(filename);
    if (located.inner === '') return kStatDirectory;
    const found = located.archive.follow(located.inner);
    if (found.error) return kStatNotFound;
    return found.entry.type === kDirectory ? kStatDirectory : kStatFile;
  }

  // The package.json reader's answer for one file, as its own read() shapes it.
  const previousRead = packageJsonReader.read;
  const packages = new Map();
  function readPackageJson(jsonPath, options) {
    const located = locate(jsonPath);
    if (!located) return previousRead(jsonPath, options);
    const known = packages.get(located.fullPath);
    if (known !== undefined) return known;
    const result = {
      __proto__: null,
      exists: false,
      pjsonPath: jsonPath,
      main: undefined,
      name: undefined,
      type: 'none',
      exports: undefined,
      imports: undefined,
    };
    let text;
    try {
      text = files.readFileBytes(located, 'open').toString('utf8');
      // As the script runtime's own reader of package.json files: a leading byte-order mark is skipped.
      if (text.charCodeAt(0) === 0xfeff) text = text.slice(1);
    } catch {
      text = undefined;
    }
    if (text !== undefined) {
      let parsed;
      try {
        parsed = JSON.parse(text);
      } catch (error) {
        error.message = `Error parsing ${jsonPath}: ${error.message}`;
        error.path = jsonPath;
        throw error;
      }
      result.exists = true;
      const own = (key) => parsed !== null && typeof parsed === 'object' && Object.hasOwn(parsed, key);
      if (own('name') && typeof parsed.name === 'string') result.name = parsed.name;
      if (own('main') && typeof parsed.main === 'string') result.main = parsed.main;
      if (own('exports')) result.exports = parsed.exports;
      if (own('imports')) result.imports = parsed.imports;
      if (own('type') && (parsed.type === 'commonjs' || parsed.type === 'module')) result.type = parsed.type;
    }
    packages.set(located.fullPath, result);
    return result;
  }

  function readPackage(requestPath) {
    return readPackageJson(path.resolve(requestPath, 'package.json'));
  }

  // The nearest package.json above a file, as the reader's own readPackageScope finds it.
  function readPackageScope(checkPath) {
    const rootSeparatorIndex = checkPath.indexOf(path.sep);
    let separatorIndex;
    do {
      separatorIndex = checkPath.lastIndexOf(path.sep);
      checkPath = checkPath.slice(0, separatorIndex);
      if (checkPath.endsWith(`${path.sep}node_modules`)) return false;
      const pjson = readPackage(checkPath + path.sep);
      if (pjson.exists) return { data: pjson, path: checkPath };
    } while (separatorIndex > rootSeparatorIndex);
    return false;
  }

  packageJsonReader.read = readPackageJson;
  packageJsonReader.readPackage = readPackage;
  packageJsonReader.readPackageScope = readPackageScope;

  // The loader announces replacements of its status query and package reader as experimental features; these
  // replacements are the runtime's own, so that notice is not the application's to see.
  const emitWarning = process.emitWarning;
  process.emitWarning = () => {};
  try {
    Module._stat = archiveStat;
    Module._readPackage = readPackage;
  } finally {
    process.emitWarning = emitWarning;
  }

  // Native add-ons are loaded by the system's loader, which only knows the disk.
  const previousDlopen = process.dlopen;
  process.dlopen = function dlopen(module, filename, ...flags) {
    const located = locate(filename);
    if (!located || located.inner === '') return Reflect.apply(previousDlopen, this, [module, filename, ...flags]);
    return Reflect.apply(previousDlopen, this, [module, files.diskPath(located, 'dlopen'), ...flags]);
  };
};
