// Worker threads with the archive support of the thread that starts them, once that thread has opened an archive
// (until then a worker starts as the script runtime starts it: most processes never open one). A worker's
// environment runs only the script runtime's own start-up, so `new Worker(...)` of worker_threads then starts
// the worker with eval code that first runs the archive scripts (their texts travel with the code) and then the
// worker's own entry: the file, as the script runtime runs a worker's file, or the eval code, as it runs a
// worker's eval code. What the eval start leaves that a worker's own start does not (the
// eval module's globals, the eval text, the program argument) is gone before the file runs. The archive scripts
// need the script runtime's internal modules, which a worker reaches with --expose-internals, placed after every
// option the creator gives (so that none of them can turn it off again) and taken out of the worker's
// process.execArgv, which then reads as the creator gave it. A name that is no worker path (Node's errors) and a
// module-type eval worker start as they always did.
//
// Returns install(require, files), `require` being the built-in scripts' require (its `source` gives their
// texts) and files lib/archive/archive_files.js's object.

'use strict';

const path = require('path');
const { fileURLToPath } = require('url');
const { BuiltinModule } = require('internal/bootstrap/realm');

const kScriptIds = [
  'kestrane/js2c/archive/install',
  'kestrane/js2c/archive/archive_files',
  'kestrane/js2c/archive/fs_support',
  'kestrane/js2c/archive/loader_support',
  'kestrane/js2c/archive/child_process_support',
  'kestrane/js2c/archive/worker_support',
  'kestrane/js2c/archive/esm_support',
];
const kInternalsSwitch = '--expose-internals';

// Runs in the worker as its eval code, with the worker's own `require` (internals exposed) in scope; `switchAt`
// is where the internals switch stands in the worker's execArgv.
function startWorker(sources, entry, switchAt) {
  const vm = require('vm');
  const workerRequire = require;
  // The built-in module table stays hidden even with the switch; the archive scripts use it only to replace
  // functions of a module when it is first loaded, which here happens at once.
  const eagerModuleTable = {
    BuiltinModule: { map: { get: (name) => ({ loaded: true, exports: workerRequire(name) }) } },
  };
  function builtinRequire(id) {
    if (id === 'internal/bootstrap/realm') return eagerModuleTable;
    if (!id.startsWith('kestrane/js2c/')) return workerRequire(id);
    if (!Object.hasOwn(sources, id)) throw new Error(`No built-in script ${id}`);
    return vm.compileFunction(sources[id], ['process', 'require'], { filename: id })(process, builtinRequire);
  }
  builtinRequire.source = (id) => {
    if (!Object.hasOwn(sources, id)) throw new Error(`No built-in script ${id}`);
    return sources[id];
  };
  process.execArgv.splice(switchAt, 1);
  builtinRequire('kestrane/js2c/archive/install');
  if (entry.file !== undefined) {
    // The eval start's module scope, made globals by the script runtime's eval, is no file worker's.
    for (const name of ['module', 'exports', '__dirname', '__filename', 'require']) delete globalThis[name];
    delete process._eval;
    process.argv[1] = entry.file;
    workerRequire('module').runMain(entry.file);
    return;
  }
  process._eval = entry.code;
  vm.runInThisContext(entry.code, { filename: '[worker eval]', displayErrors: true });
}

// {file} or {code} of a worker as Node starts it, or undefined where Node's own start applies.
function workerEntry(filename, options) {
  if (options?.eval === true) {
    return options.type === 'module' ? undefined : { code: `${filename}` };
  }
  if (filename instanceof URL || (typeof filename === 'object' && filename !== null && 'href' in filename)) {
    try {
      return { file: fileURLToPath(filename) };
    } catch {
      return undefined;
    }
  }
  if (typeof filename !== 'string') return undefined;
  if (path.isAbsolute(filename) || /^\.\.?[\\/]/.test(filename)) return { file: path.resolve(filename) };
  return undefined;
}

return function install(builtinRequire, files) {
  // The scripts' texts, gathered for the first worker: most processes start none.
  let sourcesText;
  const scriptSources = () => {
    if (sourcesText === undefined) {
      const sources = {};
      for (const id of kScriptIds) sources[id] = builtinRequire.source(id);
      sourcesText = JSON.stringify(sources);
    }
    return sourcesText;
  };

  // A script may hold the class from before its first archive, so the class decides at each start.
  let archiveOpened = false;
  files.onFirstArchive(() => {
    archiveOpened = true;
  });

  function replaceWorker(exports) {
    const NodeWorker = exports.Worker;
    class Worker extends NodeWorker {
      constructor(filename, options = {}) {
        const entry = archiveOpened ? workerEntry(filename, options) : undefined;
        const execArgv = options.execArgv ?? process.execArgv;
        if (entry === undefined || !Array.isArray(execArgv)) {
          super(filename, options);
          return;
        }
        // After the creator's last option: arguments behind "--" are no options.
        let switchAt = execArgv.indexOf('--');
        if (switchAt === -1) switchAt = execArgv.length;
        const code = `(${startWorker})(${scriptSources()}, ${JSON.stringify(entry)}, ${switchAt});`;
        super(code, {
          ...options,
          eval: true,
          execArgv: [...execArgv.slice(0, switchAt), kInternalsSwitch, ...execArgv.slice(switchAt)],
        });
      }
    }
    Object.defineProperty(Worker, 'name', { value: 'Worker' });
    exports.Worker = Worker;
  }

  const builtin = BuiltinModule.map.get('worker_threads');
  if (builtin.loaded) {
    replaceWorker(builtin.exports);
    return;
  }
  // As for child processes: replaced on the script's first load of the module.
  builtin.compileForPublicLoader = function compileForPublicLoader() {
    delete this.compileForPublicLoader;
    replaceWorker(this.compileForInternalLoader());
    return this.compileForPublicLoader();
  };
};
