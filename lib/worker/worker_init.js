// The init script of a dedicated worker's script-runtime environment (run by the bootstrap with (process,
// require) in the worker's context, before the worker's own script). It puts back the engine's web globals the
// runtime's bootstrap replaced and gives the worker's script the script runtime's `require`, resolving from the
// working directory; the worker's script then runs as its page's engine runs it.

'use strict';

const Module = require('module');
const path = require('path');

// The engine's globals that the client kept under "blink" + name before the bootstrap ran.
for (const name of ['fetch', 'Response', 'FormData', 'Request', 'Headers', 'EventSource']) {
  const kept = globalThis[`blink${name}`];
  if (kept !== undefined) globalThis[name] = kept;
}

const workerModule = new Module(path.join(process.cwd(), '[worker]'), null);
workerModule.paths = Module._nodeModulePaths(process.cwd());
globalThis.module = workerModule;
globalThis.require = Module.createRequire(workerModule.id);
