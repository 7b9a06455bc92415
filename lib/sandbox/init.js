// The sandbox script of a sandboxed renderer frame, run by its client with (binding, require): `binding` gives
// the renderer's built-in modules (get), compiles source text (compileScriptSource) and holds the frame's process
// object; `require` loads the runtime's built-in scripts. It installs the hidden event function through which the
// client reports the frame's events on that process object, leaves the embedded-view element's host for the main
// world when the page has the element, then runs the page's preloads: each as a
// CommonJS-style function whose require answers 'kestrane' and the emitter module 'events' and throws for any
// other name.

'use strict';

const { EventEmitter } = require('events');
const { installHiddenIpc, requestPageSetup, leaveEmbeddedViewsHost, runPreloads } = require('kestrane/js2c/page_setup');

const kHiddenEventFunctionKey = 'kestrane:emitEvent';

const v8Util = binding.get('kestrane_v8_util');
const { ipc } = binding.get('kestrane_renderer_ipc');

// The frame's process object becomes an emitter of its events.
const { process } = binding;
Object.setPrototypeOf(process, EventEmitter.prototype);
v8Util.setHiddenValue(globalThis, kHiddenEventFunctionKey, function emitProcessEvent(event) {
  process.emit(event);
});

installHiddenIpc(v8Util, EventEmitter);

let publicModule;
function preloadRequire(name) {
  if (name === 'kestrane') {
    if (publicModule === undefined) {
      const table = require('kestrane/js2c/public_module_table');
      publicModule = require('kestrane/js2c/public_module_object')(table.renderer, binding.get, require);
    }
    return publicModule;
  }
  if (name === 'events') return { EventEmitter };
  throw new Error(`No module named '${name}' can be loaded in a sandboxed preload`);
}

const { webPreferences, preloads } = requestPageSetup(ipc);
leaveEmbeddedViewsHost(v8Util, webPreferences, process.contextIsolated);
runPreloads(preloads, (filename, source) => {
  const wrapper = binding.compileScriptSource(
    `(function sandboxedPreload(exports, require, module, __filename, __dirname, process, global) {${source}\n})`
  );
  const preloadModule = { exports: {} };
  const dirname = filename.slice(0, Math.max(filename.lastIndexOf('/'), 0)) || '/';
  Reflect.apply(wrapper, globalThis, [
    preloadModule.exports,
    preloadRequire,
    preloadModule,
    filename,
    dirname,
    process,
    globalThis,
  ]);
});
