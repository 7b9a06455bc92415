// The main process's init script, run by the bootstrap as a function of (process, require). It finds the
// application in the resources folder, gives the application object the application's name, version and
// path from its package.json, and returns the function that runs the application's main script as the main
// module.
//
// Search: each name of the search list (a private property of the global object, set by the runtime) under
// process.resourcesPath; the first that exists is the application, an archive ("app.pelk") or a folder
// ("app"). The last name is the runtime's own default application, which runs the application named on the
// command line.
//
// The start-up spin of the event loop ends through process._endStartLoop(): the main script has run (or
// failed) and everything it scheduled runs once the main loop is up. It must be called whatever happens, or
// the engine's main loop never starts.

'use strict';

const fs = require('fs');
const path = require('path');
const Module = require('module');

const v8Util = process._linkedBinding('kestrane_v8_util');
process._linkedBinding('kestrane_event_emitter').setEventEmitterPrototype(require('events').EventEmitter.prototype);
const { app, checkUserDataDirectory } = process._linkedBinding('kestrane_app');
// Pages' messages reach the IPC object.
require('kestrane/js2c/page_ipc')(
  process._linkedBinding('kestrane_web_contents'),
  process._linkedBinding('kestrane_ipc_main')
);

// An application that cannot start must not look like one that ran: the error, then exit code 1.
function failStartup(message, error) {
  console.error(error ? `${message}\n${error.stack || error}` : message);
  process.exit(1);
}

function findApplication() {
  const searchNames = v8Util.getHiddenValue(globalThis, 'appSearchPaths');
  for (const name of searchNames) {
    const candidate = path.join(process.resourcesPath, name);
    if (fs.existsSync(candidate)) return candidate;
  }
  return undefined;
}

function readPackage(applicationPath) {
  const packagePath = path.join(applicationPath, 'package.json');
  let text;
  try {
    text = fs.readFileSync(packagePath, 'utf8');
  } catch (error) {
    failStartup(`Cannot read the application's package.json at ${packagePath}`, error);
  }
  try {
    // A leading byte-order mark is not JSON, and the script runtime's own package reader skips it too.
    return JSON.parse(text.charCodeAt(0) === 0xfeff ? text.slice(1) : text);
  } catch (error) {
    failStartup(`The application's package.json at ${packagePath} is not valid JSON`, error);
  }
}

const applicationPath = findApplication();
if (applicationPath === undefined) {
  const searchNames = v8Util.getHiddenValue(globalThis, 'appSearchPaths');
  failStartup(`No application found in ${process.resourcesPath} (looked for ${searchNames.join(', ')})`);
}
const packageJson = readPackage(applicationPath);
if (typeof packageJson.name === 'string' && packageJson.name !== '') app.setName(packageJson.name);
if (typeof packageJson.version === 'string' && packageJson.version !== '') app.setVersion(packageJson.version);
app.setAppPath(applicationPath);
const mainPath = path.resolve(applicationPath, typeof packageJson.main === 'string' ? packageJson.main : 'index.js');

// The user-data folder is decided before the application's main script runs, for the name the application has
// by then. The runtime's default application names itself after the application it runs, and then loads that
// application's main script: the check waits for that load.
function checkUserData() {
  const problem = checkUserDataDirectory();
  if (problem !== undefined) failStartup(problem);
}
const searchNames = v8Util.getHiddenValue(globalThis, 'appSearchPaths');
const runsDefaultApplication = path.basename(applicationPath) === searchNames[searchNames.length - 1];
if (runsDefaultApplication) {
  const load = Module._load;
  Module._load = function loadWithUserDataCheck(request, parent, isMain) {
    if (isMain && request !== mainPath) {
      Module._load = load;
      checkUserData();
    }
    return Reflect.apply(load, this, arguments);
  };
}

// A forked module runs in a script runtime: the executable started as it is would start a second application.
function forkModulesInScriptRuntimes(childProcess) {
  const fork = childProcess.fork;
  childProcess.fork = function (modulePath, ...rest) {
    const argsGiven = Array.isArray(rest[0]);
    const args = argsGiven ? rest[0] : [];
    const given = (argsGiven ? rest[1] : rest[0]) ?? {};
    if (given === null || typeof given !== 'object') return Reflect.apply(fork, this, [modulePath, ...rest]);
    const execPath = given.execPath ?? process.execPath;
    if (execPath !== process.execPath) return Reflect.apply(fork, this, [modulePath, args, given]);
    const options = { ...given, env: { ...(given.env ?? process.env), KESTRANE_SCRIPT_RUNTIME: '' } };
    return Reflect.apply(fork, this, [modulePath, args, options]);
  };
}
{
  const { BuiltinModule } = require('internal/bootstrap/realm');
  const builtin = BuiltinModule.map.get('child_process');
  if (builtin.loaded) {
    forkModulesInScriptRuntimes(builtin.exports);
  } else {
    // The module is loaded when a script first asks for it (the archive support replaces its functions then,
    // through the same own property, which it removes when done).
    const compile = builtin.compileForPublicLoader;
    builtin.compileForPublicLoader = function compileForPublicLoader() {
      const exports = Reflect.apply(compile, this, []);
      if (Object.hasOwn(this, 'compileForPublicLoader')) delete this.compileForPublicLoader;
      forkModulesInScriptRuntimes(this.exports);
      return exports;
    };
  }
}

// The main script runs as the script runtime's main module: what it throws at its top level is an uncaught
// exception, which its own listeners (or capture callback) may handle as in any script runtime; one that nothing
// handles ends the process with code 1 through the script runtime's own report, which names the script.
return function runApplicationMain() {
  try {
    if (!runsDefaultApplication) checkUserData();
    Module._load(mainPath, null, /* isMain */ true);
  } finally {
    process._endStartLoop();
  }
};
