// ES modules inside application archives. The script runtime's ES-module loader checks and reads files on
// paths of its own, below the file functions that lib/archive/fs_support.js covers, so it cannot see inside an
// archive. The first resolution the loader makes of a module inside an archive (or from one) registers module
// customization hooks (module.register): they resolve the specifiers whose files lie in an archive, as the
// loader's own resolution does (relative and absolute specifiers, file: URLs, packages in the archive's
// node_modules with "exports" and their conditions, "imports", "main" and index files), and hand the loader
// those files' sources with their formats. Everything else goes on to the loader's own steps, unchanged, and so do CommonJS files, which
// the loader gives to the CommonJS loader (and its archive support) in the environment that imports them.
//
// The hooks run on a thread of their own, which has none of the environment's set-up: they open archives
// through the same archive scripts, compiled there from the texts this script hands over. What they read of an
// archive passes the same integrity checks as every other read.
//
// Returns install(files, builtinRequire), files being lib/archive/archive_files.js's object and builtinRequire
// the built-in scripts' require (its `source` gives their texts).

'use strict';

// The hooks, built on the hooks' thread from the text of lib/archive/archive_files.js and that thread's
// require. Errors carry the codes and texts of the loader's own, so that a missing file inside an archive
// fails as the same file missing in a folder does.
function makeArchiveModuleHooks(archiveFilesSource, require) {
  const fs = require('fs');
  const path = require('path');
  const vm = require('vm');
  const { fileURLToPath, pathToFileURL } = require('url');
  const { isBuiltin } = require('module');

  // The archive scripts' one internal module gives the file functions' record classes, which the hooks never
  // make: the public ones stand in for them.
  const archiveRequire = (id) =>
    id === 'internal/fs/utils' ? { Stats: fs.Stats, BigIntStats: fs.Stats, Dirent: fs.Dirent } : require(id);
  const files = vm.compileFunction(archiveFilesSource, ['process', 'require'], {
    filename: 'kestrane/js2c/archive/archive_files',
  })(process, archiveRequire);

  function loaderError(code, message) {
    const error = new Error(message);
    error.code = code;
    error.stack = error.stack.replace(/^Error/, `Error [${code}]`);
    return error;
  }

  // 'file', 'directory', null when absent, undefined for a path outside every archive.
  function kindAt(filePath) {
    return kindOf(files.locate(filePath));
  }
  function kindOf(located) {
    if (!located) return undefined;
    if (files.isArchiveItself(located)) return 'directory';
    const found = located.archive.follow(located.inner);
    if (found.error) return null;
    return found.entry.type === files.kDirectory ? 'directory' : 'file';
  }

  const packageConfigs = new Map();
  // The package.json at `jsonPath` inside an archive: its parsed object, or null when there is none.
  function readPackageConfig(jsonPath) {
    let config = packageConfigs.get(jsonPath);
    if (config !== undefined) return config;
    config = null;
    if (kindAt(jsonPath) === 'file') {
      let text = files.readFileBytes(files.locate(jsonPath), 'open').toString('utf8');
      if (text.charCodeAt(0) === 0xfeff) text = text.slice(1);
      try {
        config = JSON.parse(text);
      } catch (error) {
        throw loaderError('ERR_INVALID_PACKAGE_CONFIG', `Invalid package config ${jsonPath}.`);
      }
      if (config === null || typeof config !== 'object') config = {};
    }
    packageConfigs.set(jsonPath, config);
    return config;
  }

  // The nearest package.json above a file in an archive, not leaving a node_modules folder: {dir, config} or
  // null. Remembered per folder, as the configs are: every module of a package asks for the same one.
  const folderScopes = new Map();
  function packageScope(filePath) {
    return folderScope(path.dirname(filePath));
  }
  function folderScope(dir) {
    let scope = folderScopes.get(dir);
    if (scope !== undefined) return scope;
    scope = null;
    if (kindAt(dir) !== undefined) {
      const config = readPackageConfig(path.join(dir, 'package.json'));
      const parent = path.dirname(dir);
      if (config) {
        scope = { dir, config };
      } else if (path.basename(dir) !== 'node_modules' && parent !== dir) {
        scope = folderScope(parent);
      }
    }
    folderScopes.set(dir, scope);
    return scope;
  }

  const kExtensionFormats = { '.cjs': 'commonjs', '.json': 'json', '.mjs': 'module' };
  // The format of a file in an archive, as the loader decides it; undefined for one it refuses when `quiet`.
  function formatOf(filePath, quiet) {
    const extension = path.extname(filePath);
    const scopeType = () => packageScope(filePath)?.config.type;
    if (extension === '.js') return scopeType() === 'module' ? 'module' : 'commonjs';
    if (Object.hasOwn(kExtensionFormats, extension)) return kExtensionFormats[extension];
    if (extension === '' && scopeType() !== 'module') return 'commonjs';
    if (quiet) return undefined;
    throw loaderError('ERR_UNKNOWN_FILE_EXTENSION', `Unknown file extension "${extension}" for ${filePath}`);
  }

  const kInvalidSegment =
    /(^|\\|\/)((\.|%2e)(\.|%2e)?|(n|%6e|%4e)(o|%6f|%4f)(d|%64|%44)(e|%65|%45)(_|%5f)(m|%6d|%4d)(o|%6f|%4f)(d|%64|%44)(u|%75|%55)(l|%6c|%4c)(e|%65|%45)(s|%73|%53))?(\\|\/|$)/i;

  function invalidTarget(packageDir, key, target, internal, base) {
    const relative = typeof target === 'string' && !internal && target.length > 0 && !target.startsWith('./');
    const where = `${packageDir}${path.sep}package.json${base ? ` imported from ${base}` : ''}`;
    const hint = relative ? '; targets must start with "./"' : '';
    const message = key === '.'
      ? `Invalid "exports" main target ${JSON.stringify(target)} defined in the package config ${where}${hint}`
      : `Invalid "${internal ? 'imports' : 'exports'}" target ${JSON.stringify(target)} defined for '${key}' in ` +
        `the package config ${where}${hint}`;
    return loaderError('ERR_INVALID_PACKAGE_TARGET', message);
  }

  function exportsNotFound(subpath, packageDir, base) {
    const where = `${packageDir}${path.sep}package.json${base ? ` imported from ${base}` : ''}`;
    return loaderError('ERR_PACKAGE_PATH_NOT_EXPORTED', subpath === '.'
      ? `No "exports" main defined in ${where}`
      : `Package subpath '${subpath}' is not defined by "exports" in ${where}`);
  }

  function resolveTargetString(packageDir, target, subpath, key, base, pattern, internal, conditions) {
    if (subpath !== '' && !pattern && !target.endsWith('/')) {
      throw invalidTarget(packageDir, key, target, internal, base);
    }
    if (!target.startsWith('./')) {
      if (internal && !target.startsWith('../') && !target.startsWith('/')) {
        let isUrl = false;
        try {
          new URL(target);
          isUrl = true;
        } catch {}
        if (!isUrl) {
          const request = pattern ? target.replace(/\*/g, () => subpath) : target + subpath;
          return packageResolve(request, base, conditions) ?? { bare: request };
        }
      }
      throw invalidTarget(packageDir, key, target, internal, base);
    }
    if (kInvalidSegment.test(target.slice(2))) throw invalidTarget(packageDir, key, target, internal, base);
    const packageUrl = pathToFileURL(`${packageDir}${path.sep}`);
    const resolved = new URL(target, packageUrl);
    if (!resolved.pathname.startsWith(packageUrl.pathname)) {
      throw invalidTarget(packageDir, key, target, internal, base);
    }
    if (subpath === '') return resolved;
    if (kInvalidSegment.test(subpath)) {
      const request = pattern ? key.replace('*', () => subpath) : key + subpath;
      throw loaderError('ERR_INVALID_MODULE_SPECIFIER',
                        `Invalid module "${request}" request is not a valid match in pattern "${key}" for the ` +
                        `"${internal ? 'imports' : 'exports'}" resolution of ${packageDir}${path.sep}package.json` +
                        `${base ? ` imported from ${base}` : ''}`);
    }
    if (pattern) return new URL(resolved.href.replace(/\*/g, () => subpath));
    return new URL(subpath, resolved);
  }

  // A URL, null (the target says "not exported"), or undefined (no condition matched).
  function resolveTarget(packageDir, target, subpath, key, base, pattern, internal, conditions) {
    if (typeof target === 'string') {
      return resolveTargetString(packageDir, target, subpath, key, base, pattern, internal, conditions);
    }
    if (Array.isArray(target)) {
      if (target.length === 0) return null;
      let lastError;
      for (const candidate of target) {
        let resolved;
        try {
          resolved = resolveTarget(packageDir, candidate, subpath, key, base, pattern, internal, conditions);
        } catch (error) {
          lastError = error;
          if (error.code === 'ERR_INVALID_PACKAGE_TARGET') continue;
          throw error;
        }
        if (resolved === undefined) continue;
        if (resolved === null) {
          lastError = null;
          continue;
        }
        return resolved;
      }
      if (lastError === undefined || lastError === null) return lastError;
      throw lastError;
    }
    if (target !== null && typeof target === 'object') {
      const keys = Object.getOwnPropertyNames(target);
      for (const condition of keys) {
        if (/^\d+$/.test(condition)) {
          throw loaderError('ERR_INVALID_PACKAGE_CONFIG',
                            `Invalid package config ${packageDir}${path.sep}package.json${base ? ` while importing ${base}` : ''}. ` +
                            '"exports" cannot contain numeric property keys.');
        }
      }
      for (const condition of keys) {
        if (condition !== 'default' && !conditions.has(condition)) continue;
        const resolved = resolveTarget(packageDir, target[condition], subpath, key, base, pattern, internal, conditions);
        if (resolved === undefined) continue;
        return resolved;
      }
      return undefined;
    }
    if (target === null) return null;
    throw invalidTarget(packageDir, key, target, internal, base);
  }

  // Of two pattern keys, the more specific sorts first.
  function comparePatternKeys(a, b) {
    const aStar = a.indexOf('*');
    const bStar = b.indexOf('*');
    const aBase = aStar === -1 ? a.length : aStar + 1;
    const bBase = bStar === -1 ? b.length : bStar + 1;
    if (aBase > bBase) return -1;
    if (bBase > aBase) return 1;
    if (aStar === -1) return 1;
    if (bStar === -1) return -1;
    if (a.length > b.length) return -1;
    if (b.length > a.length) return 1;
    return 0;
  }

  // The entry of a map ("exports" or "imports") that `name` matches: [key, pattern match] or undefined.
  function matchMapKey(map, name) {
    if (Object.hasOwn(map, name) && !name.includes('*') && !name.endsWith('/')) return [name, undefined];
    let best = '';
    let bestMatch;
    for (const key of Object.getOwnPropertyNames(map)) {
      const star = key.indexOf('*');
      if (star === -1 || !name.startsWith(key.slice(0, star))) continue;
      const trailer = key.slice(star + 1);
      if (name.length >= key.length && name.endsWith(trailer) && comparePatternKeys(best, key) === 1 &&
          key.lastIndexOf('*') === star) {
        best = key;
        bestMatch = name.slice(star, name.length - trailer.length);
      }
    }
    return best === '' ? undefined : [best, bestMatch];
  }

  function isConditionalSugar(exports, packageDir, base) {
    if (typeof exports === 'string' || Array.isArray(exports)) return true;
    if (exports === null || typeof exports !== 'object') return false;
    let sugar;
    for (const key of Object.getOwnPropertyNames(exports)) {
      const isCondition = key === '' || key[0] !== '.';
      if (sugar === undefined) {
        sugar = isCondition;
      } else if (sugar !== isCondition) {
        throw loaderError('ERR_INVALID_PACKAGE_CONFIG',
                          `Invalid package config ${packageDir}${path.sep}package.json${base ? ` while importing ${base}` : ''}. ` +
                          '"exports" cannot contain some keys starting with \'.\' and some not. The exports object ' +
                          'must either be an object of package subpath keys or an object of main entry condition ' +
                          'name keys only.');
      }
    }
    return sugar === true;
  }

  function packageExportsResolve(packageDir, subpath, config, base, conditions) {
    let { exports } = config;
    if (isConditionalSugar(exports, packageDir, base)) exports = { '.': exports };
    const match = matchMapKey(exports, subpath);
    if (match !== undefined) {
      const [key, patternMatch] = match;
      const resolved = resolveTarget(packageDir, exports[key], patternMatch ?? '', key, base,
                                     patternMatch !== undefined, false, conditions);
      if (resolved !== null && resolved !== undefined) return resolved;
    }
    throw exportsNotFound(subpath, packageDir, base);
  }

  function legacyMainResolve(packageDir, config, base) {
    const packageUrl = pathToFileURL(`${packageDir}${path.sep}`);
    const guesses = [];
    if (typeof config.main === 'string') {
      for (const ending of ['', '.js', '.json', '.node', '/index.js', '/index.json', '/index.node']) {
        guesses.push(`./${config.main}${ending}`);
      }
    }
    guesses.push('./index.js', './index.json', './index.node');
    for (const guess of guesses) {
      const url = new URL(guess, packageUrl);
      if (kindAt(fileURLToPath(url)) === 'file') return url;
    }
    throw loaderError('ERR_MODULE_NOT_FOUND', `Cannot find package '${packageDir}' imported from ${base}`);
  }

  // A package name's request: {name, subpath}, or undefined for one the loader's own steps refuse.
  function parsePackageRequest(request) {
    let separator = request.indexOf('/');
    if (request[0] === '@') {
      if (separator === -1) return undefined;
      separator = request.indexOf('/', separator + 1);
    }
    const name = separator === -1 ? request : request.slice(0, separator);
    if (name.startsWith('.') || name.includes('\\') || name.includes('%')) return undefined;
    return { name, subpath: `.${separator === -1 ? '' : request.slice(separator)}` };
  }

  // A package request from a file in an archive: the URL it names inside the archive, or undefined when the
  // package is not there (the loader's own steps then go on above the archive).
  function packageResolve(request, base, conditions) {
    const parsed = parsePackageRequest(request);
    if (parsed === undefined) return undefined;
    const { name, subpath } = parsed;
    const scope = packageScope(base);
    if (scope && scope.config.name === name && scope.config.exports !== undefined && scope.config.exports !== null) {
      return packageExportsResolve(scope.dir, subpath, scope.config, base, conditions);
    }
    let dir = path.dirname(base);
    while (kindAt(dir) !== undefined) {
      const packageDir = path.join(dir, 'node_modules', name);
      if (kindAt(packageDir) === 'directory') {
        const config = readPackageConfig(path.join(packageDir, 'package.json')) ?? {};
        if (config.exports !== undefined && config.exports !== null) {
          return packageExportsResolve(packageDir, subpath, config, base, conditions);
        }
        if (subpath === '.') return legacyMainResolve(packageDir, config, base);
        return new URL(subpath, pathToFileURL(`${packageDir}${path.sep}`));
      }
      const parent = path.dirname(dir);
      if (parent === dir) break;
      dir = parent;
    }
    return undefined;
  }

  function packageImportsResolve(request, base, conditions) {
    if (request === '#' || request.startsWith('#/') || request.endsWith('/')) {
      throw loaderError('ERR_INVALID_MODULE_SPECIFIER',
                        `Invalid module "${request}" is not a valid internal imports specifier name imported from ${base}`);
    }
    const scope = packageScope(base);
    const imports = scope?.config.imports;
    if (imports !== null && typeof imports === 'object') {
      const match = matchMapKey(imports, request);
      if (match !== undefined) {
        const [key, patternMatch] = match;
        const resolved = resolveTarget(scope.dir, imports[key], patternMatch ?? '', key, base,
                                       patternMatch !== undefined, true, conditions);
        if (resolved !== null && resolved !== undefined) return resolved;
      }
    }
    throw loaderError('ERR_PACKAGE_IMPORT_NOT_DEFINED',
                      `Package import specifier "${request}" is not defined` +
                      `${scope ? ` in package ${scope.dir}${path.sep}package.json` : ''} imported from ${base}`);
  }

  // What resolutions found, by the URL they answered: the load of that URL then needs no second lookup.
  const resolvedFiles = new Map();

  // The resolution of a URL in an archive, checked as the loader checks its own: the real path's URL.
  function finalize(url, filePath, located, base) {
    const kind = kindOf(located);
    if (kind === 'directory') {
      throw loaderError('ERR_UNSUPPORTED_DIR_IMPORT',
                        `Directory import '${filePath}' is not supported resolving ES modules imported from ${base}`);
    }
    if (kind !== 'file') {
      throw loaderError('ERR_MODULE_NOT_FOUND', `Cannot find module '${filePath}' imported from ${base}`);
    }
    const realPath = files.realPath(located, 'realpath');
    // Spelled as the loader spells a path's URL, so that one file is one module: without escapes and links the
    // URL already is.
    let href = url.href;
    if (realPath !== filePath || url.pathname.includes('%')) {
      const real = pathToFileURL(realPath);
      real.search = url.search;
      real.hash = url.hash;
      href = real.href;
    }
    if (!resolvedFiles.has(href)) {
      resolvedFiles.set(href, { located: realPath === filePath ? located : files.locate(realPath), filePath: realPath });
    }
    return { url: href, format: formatOf(filePath, true), shortCircuit: true };
  }

  const isRelative = (specifier) =>
    specifier === '.' || specifier === '..' || /^\.{0,2}\//.test(specifier);

  // The parents' paths, by their URLs: a module's imports all name the same parent.
  const parentPaths = new Map();
  function pathOfParent(parentURL) {
    let base = parentPaths.get(parentURL);
    if (base === undefined) {
      base = parentURL?.startsWith('file:') ? fileURLToPath(parentURL) : null;
      parentPaths.set(parentURL, base);
    }
    return base ?? undefined;
  }

  // Answered here, without going on to the next resolver, whenever the file is in an archive; a resolution is
  // the one round trip to this thread that also settles the load's lookup and the format.
  async function resolve(specifier, context, nextResolve) {
    const { parentURL } = context;
    let url;
    if (isRelative(specifier)) {
      if (parentURL === undefined) return nextResolve(specifier, context);
      url = new URL(specifier, parentURL);
    } else if (specifier.startsWith('file:')) {
      url = new URL(specifier);
    } else {
      const base = pathOfParent(parentURL);
      if (base === undefined || kindAt(base) === undefined || isBuiltin(specifier) ||
          /^[a-z][a-z0-9+.-]*:/i.test(specifier)) {
        return nextResolve(specifier, context);
      }
      const conditions = new Set(context.conditions);
      url = specifier[0] === '#' ? packageImportsResolve(specifier, base, conditions)
                                 : packageResolve(specifier, base, conditions);
      if (url === undefined) return nextResolve(specifier, context);
      // An "imports" target that names a package outside the archive.
      if (url.bare !== undefined) return nextResolve(url.bare, context);
    }
    // Outside every archive the loader's own steps answer, from the specifier as it was written.
    if (url.protocol !== 'file:') return nextResolve(specifier, context);
    const filePath = fileURLToPath(url);
    const located = files.locate(filePath);
    if (!located) return nextResolve(specifier, context);
    return finalize(url, filePath, located, pathOfParent(parentURL));
  }

  async function load(url, context, nextLoad) {
    if (!url.startsWith('file:')) return nextLoad(url, context);
    let { located, filePath } = resolvedFiles.get(url) ?? {};
    if (located === undefined) {
      filePath = fileURLToPath(url);
      located = files.locate(filePath);
      if (!located) return nextLoad(url, context);
    }
    const format = context.format ?? formatOf(filePath, false);
    // Node 18.20 names them attributes; reading the older name would warn.
    const assertedType = (context.importAttributes ?? {}).type;
    if (format === 'json' && assertedType !== 'json') {
      throw loaderError('ERR_IMPORT_ASSERTION_TYPE_MISSING', `Module "${url}" needs an import attribute of type "json"`);
    }
    if (format !== 'json' && assertedType === 'json') {
      throw loaderError('ERR_IMPORT_ASSERTION_TYPE_FAILED', `Module "${url}" is not of type "json"`);
    }
    // The loader gives CommonJS files to the CommonJS loader of the importing environment, which reads archives.
    if (format === 'commonjs') return { format, source: null, shortCircuit: true };
    return { format, source: files.readFileBytes(located, 'open'), shortCircuit: true };
  }

  return { resolve, load };
}

// The hooks module itself stays small: it builds the hooks when the loader hands it their texts, under this
// script's name, so that stack traces through them read as the runtime's.
const kHooksModule = `
import { createRequire } from 'node:module';
import vm from 'node:vm';
let hooks;
export function initialize({ makeHooks, archiveFilesSource }) {
  const make = vm.runInThisContext(\`(\${makeHooks})\`, { filename: 'kestrane/js2c/archive/esm_support' });
  hooks = make(archiveFilesSource, createRequire('/'));
}
export const resolve = (specifier, context, nextResolve) => hooks.resolve(specifier, context, nextResolve);
export const load = (url, context, nextLoad) => hooks.load(url, context, nextLoad);
`;

// Starting the hooks' thread costs about as much as the rest of a start-up, and every resolution and load that
// crosses to it costs a round trip, so the hooks start only when the ES-module loader first resolves something
// inside an archive (opening one, as the default application's, is not enough), and from then on only modules
// inside archives go there: the loader's two resolution entries and its load are wrapped, and whatever lies
// outside every archive takes the loader's own steps as if no hooks were registered. Hooks of the application's
// own (module.register, --experimental-loader, --import) see every module, as they would without these.
const kLoaderResolveEntries = ['resolve', 'resolveSync'];

return function install(files, builtinRequire) {
  const { fileURLToPath } = require('url');
  const isArchiveURL = (href) => typeof href === 'string' && href.includes('.pelk') && href.startsWith('file:') &&
                                 files.locate(fileURLToPath(href)) !== null;
  // A specifier names a file by itself only as a path or file: URL; a package name is found from its parent.
  const concernsArchive = (specifier, parentURL) => {
    if (isArchiveURL(parentURL)) return true;
    if (typeof specifier !== 'string' || !specifier.includes('.pelk')) return false;
    if (specifier.startsWith('file:')) return isArchiveURL(specifier);
    if (!/^\.{0,2}\//.test(specifier) || !parentURL?.startsWith('file:')) return false;
    return isArchiveURL(new URL(specifier, parentURL).href);
  };

  files.onFirstArchive(() => {
    const { esmLoader } = require('internal/process/esm_loader');
    const { getOptionValue } = require('internal/options');
    let defaultLoad;
    let registered = false;
    let othersHooks = getOptionValue('--experimental-loader').length > 0 || getOptionValue('--import').length > 0;
    let registering = false;
    const registerOnce = () => {
      if (registered) return;
      registered = registering = true;
      try {
        require('module').register(`data:text/javascript,${encodeURIComponent(kHooksModule)}`, {
          data: {
            makeHooks: `${makeArchiveModuleHooks}`,
            archiveFilesSource: builtinRequire.source('kestrane/js2c/archive/archive_files'),
          },
        });
      } finally {
        registering = false;
      }
    };
    const replace = (name, value) =>
      Object.defineProperty(esmLoader, name, { __proto__: null, configurable: true, writable: true, value });

    const register = esmLoader.register;
    replace('register', function registerBesideArchives(...args) {
      if (!registering) othersHooks = true;
      return Reflect.apply(register, this, args);
    });
    for (const name of kLoaderResolveEntries) {
      const entry = esmLoader[name];
      replace(name, function resolveBesideArchives(specifier, parentURL, importAttributes) {
        if (concernsArchive(specifier, parentURL)) {
          registerOnce();
        } else if (registered && !othersHooks) {
          return this.defaultResolve(specifier, parentURL, importAttributes);
        }
        return Reflect.apply(entry, this, [specifier, parentURL, importAttributes]);
      });
    }
    const load = esmLoader.load;
    replace('load', async function loadBesideArchives(url, context) {
      if (!registered || othersHooks || isArchiveURL(url)) return Reflect.apply(load, this, [url, context]);
      defaultLoad ??= require('internal/modules/esm/load').defaultLoad;
      const result = await defaultLoad(url, context);
      this.validateLoadResult(url, result?.format);
      return result;
    });
  });
};
