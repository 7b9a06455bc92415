// What both renderer clients' scripts do for a frame before its preloads run, and how they run them: the hidden
// IPC object that the frame services hand the main process's messages to, the one internal start-up request
// that gives the page's settings and preloads, the host that takes the main world's operations for the
// embedded-view element, and the loop over the preloads.
//
// Returns { installHiddenIpc, requestPageSetup, leaveEmbeddedViewsHost, runPreloads }.

'use strict';

// The private key of the hidden IPC object on the runtime world's global (the frame services read it).
const kHiddenIpcKey = 'kestrane:hidden_ipc';
const kPageSetupChannel = 'page-setup';

// The hidden IPC object: an event emitter whose onMessage(internal, channel, ports, args) the frame services
// call; it emits 'message' or 'internal-message' with (channel, ports, args).
function installHiddenIpc(v8Util, EventEmitter) {
  const hiddenIpc = new EventEmitter();
  hiddenIpc.onMessage = function onMessage(internal, channel, ports, args) {
    hiddenIpc.emit(internal ? 'internal-message' : 'message', channel, ports, args);
  };
  v8Util.setHiddenValue(globalThis, kHiddenIpcKey, hiddenIpc);
  return hiddenIpc;
}

// The page's settings and preloads, asked for synchronously: { webPreferences, preloads: [{ path, source }] }.
// A page whose main process gave no answer (it went, the frame is not its page's) runs no preload.
function requestPageSetup(ipc) {
  const answer = ipc.sendSync(true, kPageSetupChannel, []);
  if (answer === null || typeof answer !== 'object' || typeof answer.result !== 'object' || answer.result === null) {
    return { webPreferences: {}, preloads: [] };
  }
  const { webPreferences = {}, preloads = [] } = answer.result;
  return { webPreferences, preloads: Array.isArray(preloads) ? preloads : [] };
}

// The private keys of the host that the main world's script hands its operations to (allowEmbedderElementNamesDuring,
// tagAsWebView), and of the operations once it has them, for the embedded-view element's code of this world.
const kEmbeddedViewsHostKey = 'embeddedViewsHost';
const kEmbeddedViewOperationsKey = 'kestrane:embedded_view_operations';

// Leaves the host on this world's global when the page has the embedded-view element (its webviewTag preference)
// and this world is isolated from the page's: only then does the main world's script run and look for it.
function leaveEmbeddedViewsHost(v8Util, webPreferences, contextIsolated) {
  if (webPreferences.webviewTag !== true || !contextIsolated) return;
  v8Util.setHiddenValue(globalThis, kEmbeddedViewsHostKey, function embeddedViewsHost(operations) {
    v8Util.setHiddenValue(globalThis, kEmbeddedViewOperationsKey, operations);
  });
}

// Runs each preload in order with `run(path, source)`; one that cannot be read or that throws is reported on
// the console, and the next still runs.
function runPreloads(preloads, run) {
  for (const preload of preloads) {
    try {
      if (typeof preload.source !== 'string') {
        throw new Error(preload.error || 'the preload script could not be read');
      }
      run(preload.path, preload.source);
    } catch (error) {
      console.error(`Unable to load preload script: ${preload.path}`);
      console.error(error && error.stack ? error.stack : String(error));
    }
  }
}

return { installHiddenIpc, requestPageSetup, leaveEmbeddedViewsHost, runPreloads };
