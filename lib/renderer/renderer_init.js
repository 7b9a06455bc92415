// The init script of a renderer frame's script-runtime environment (run by the bootstrap with (process,
// require) in the frame's runtime world: the isolated world under context isolation, else the main world).
// It puts back the engine's web globals the runtime's bootstrap replaced, asks the main process for the page's
// settings and preloads, leaves the embedded-view element's host for the main world, runs the preloads as CommonJS modules in order, leaves the script runtime's globals to
// the page only when the page allows the runtime in it, and ends the start-up.

'use strict';

const { EventEmitter } = require('events');
const Module = require('module');
const path = require('path');

const v8Util = process._linkedBinding('kestrane_v8_util');
const { ipc } = process._linkedBinding('kestrane_renderer_ipc');
const { installHiddenIpc, requestPageSetup, leaveEmbeddedViewsHost, runPreloads } = require('kestrane/js2c/page_setup');

// The engine's globals that the client kept under "blink" + name before the bootstrap ran.
for (const name of ['fetch', 'Response', 'FormData', 'Request', 'Headers', 'EventSource']) {
  const kept = globalThis[`blink${name}`];
  if (kept !== undefined) globalThis[name] = kept;
}

installHiddenIpc(v8Util, EventEmitter);
const { webPreferences, preloads } = requestPageSetup(ipc);
leaveEmbeddedViewsHost(v8Util, webPreferences, process.contextIsolated);

runPreloads(preloads, (filename, source) => {
  const preloadModule = new Module(filename, null);
  preloadModule.filename = filename;
  preloadModule.paths = Module._nodeModulePaths(path.dirname(filename));
  preloadModule._compile(source, filename);
});

// The runtime's names in the page's own world: only when the page allows the runtime in it.
if (!process.contextIsolated) {
  if (webPreferences.nodeIntegration === true) {
    const pageModule = new Module(path.join(process.cwd(), '[page]'), null);
    pageModule.paths = Module._nodeModulePaths(process.cwd());
    globalThis.module = pageModule;
    globalThis.require = Module.createRequire(pageModule.id);
  } else {
    for (const name of ['process', 'Buffer', 'global', 'setImmediate', 'clearImmediate']) delete globalThis[name];
  }
}

process._endStartLoop();
