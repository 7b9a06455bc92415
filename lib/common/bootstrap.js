// The first script of every script-runtime environment, run once the script runtime's own bootstrap is done,
// as a function of (process, require): `require` loads the runtime's built-in scripts by id
// ("kestrane/js2c/...") and the script runtime's own modules by name.
//
// A process of the runtime (main process, renderer, utility, worker) has process.type, and the id of its
// init script directly after the program in process.argv; the init script takes over from here. A plain
// script runtime has no process.type and starts the user's script as the script runtime's own main does.
//
// What this function returns is the environment's start result. A returned function is the environment's
// main entry: it is called outside the try-catch of built-in scripts, so an exception of the user's script is
// an uncaught exception of the script runtime ('uncaughtException' listeners, report, exit code), exactly as
// under the plain script runtime.

'use strict';

// Paths inside application archives work with the file functions and require() in every process type.
require('kestrane/js2c/archive/install');

// require('kestrane') gives application code the runtime's modules of this process type.
require('kestrane/js2c/public_module');

if (typeof process.type === 'string') {
  // The init script's id is the runtime's own argument: scripts see [program, their arguments...].
  const [initScriptId] = process.argv.splice(1, 1);
  if (typeof initScriptId !== 'string' || !initScriptId.startsWith('kestrane/js2c/')) {
    throw new Error(`No init script for the ${process.type} process (argument 1 is ${initScriptId})`);
  }
  const mainEntry = require(initScriptId);
  // The runtime's native modules are the runtime's scripts' own, which have taken what they need by now;
  // application code reaches the runtime through require('kestrane'). (A plain script runtime keeps the
  // script runtime's usual process object.)
  delete process._linkedBinding;
  return mainEntry;
}

// -e and -p: the code runs as under the script runtime's own -e, through its [eval] entry, in the global scope
// with a module of its own in the working directory (an ES module with --input-type=module), the built-in
// modules as globals that load when first read (fs, path, http...); -p prints the completion value.
if (typeof process._eval === 'string') {
  const code = process._eval;
  const print = process._print_eval === true;
  return function runEvalEntry() {
    require('internal/modules/helpers').addBuiltinLibsToObject(globalThis, '<eval>');
    const { getOptionValue } = require('internal/options');
    const execution = require('internal/process/execution');
    if (getOptionValue('--input-type') === 'module') {
      execution.evalModule(code, print);
      return;
    }
    // Loader hooks given on the command line are ready before the code runs.
    const loadESM = getOptionValue('--import').length > 0 || getOptionValue('--experimental-loader').length > 0;
    execution.evalScript('[eval]', code, /* breakFirstLine */ false, print, loadESM);
  };
}

// As the script runtime's main does: process.argv[1] becomes the absolute path of the entry point, and the
// CommonJS loader runs it as the main module (handing over to the ES module loader where that applies).
const argv = process.argv;
if (argv.length < 2 || argv[1] === '' || argv[1].startsWith('-')) {
  // No script to run: the environment has nothing to do and ends when its event loop is empty.
  return undefined;
}
const path = require('path');
argv[1] = path.resolve(argv[1]);
const mainEntry = argv[1];
return function runMainEntry() {
  require('module').runMain(mainEntry);
};
