// Worker threads with the archive support of the thread that starts them. A worker's environment runs only the
// script runtime's own start-up, so `new Worker(...)` of worker_threads starts every worker with eval code that
// first runs the archive scripts (their texts travel with the code) and then the worker's own entry: the file,
// as the script runtime runs a worker's file, or the eval code, as it runs a worker's eval code. The archive
// scripts need the script runtime's internal modules, which a worker reaches with --expose-internals; the
// worker's own process.execArgv does not show that switch. A name that is no worker path (Node's errors) and a
// module-type eval worker start as they always did.
//
// Returns install(require), `require` being the built-in scripts' require (its `source` gives their texts).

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

// Runs in the worker as its eval code, with the worker's own `require` (internals exposed) in scope.
function startWorker(sources, entry, hadInternalsSwitch) {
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
  if (!hadInternalsSwitch) {
    const at = process.execArgv.lastIndexOf('--expose-internals');
    if (at !== -1) process.execArgv.splice(at, 1);
  }
  builtinRequire('kestrane/js2c/archive/install');
  if (entry.file !== undefined) {
    process.argv[1] = entry.file;
    delete process._eval;
    require('module').runMain(entry.file);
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

return function install(builtinRequire) {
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

  function replaceWorker(exports) {
    const NodeWorker = exports.Worker;
    class Worker extends NodeWorker {
      constructor(filename, options = {}) {
        const entry = workerEntry(filename, options);
        if (entry === undefined) {
          super(filename, options);
          return;
        }
        const execArgv = options.execArgv ?? process.execArgv;
        const hadInternalsSwitch = Array.isArray(execArgv) && execArgv.includes(kInternalsSwitch);
        const code = `(${startWorker})(${scriptSources()}, ${JSON.stringify(entry)}, ${hadInternalsSwitch});`;
        super(code, {
          ...options,
          eval: true,
          execArgv: Array.isArray(execArgv) ? [...execArgv, kInternalsSwitch] : execArgv,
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
