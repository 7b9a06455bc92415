// Reports the frame's environment: the process object's frame properties and type, the kept engine globals,
// and a timer of the script runtime that fires.
const { ipcRenderer } = require('kestrane');
const { setTimeout } = require('timers');

// Kept: without context isolation the page's world loses its process global once the preloads have run.
const frameProcess = process;
const events = [];
for (const name of ['loaded', 'document-start', 'document-end']) frameProcess.on(name, () => events.push(name));

const kept = ['fetch', 'Response', 'FormData', 'Request', 'Headers', 'EventSource'].map((name) => [
  name,
  `blink${name}` in globalThis,
  globalThis[`blink${name}`] === globalThis[name],
]);
// After the document's end, from a timer of this environment's own.
frameProcess.once('document-end', () => setTimeout(() => {
  ipcRenderer.send('environment', {
    url: document.URL,
    type: frameProcess.type,
    isMainFrame: frameProcess.isMainFrame,
    contextIsolated: frameProcess.contextIsolated,
    contextId: frameProcess.contextId,
    readOnly: !Object.getOwnPropertyDescriptor(frameProcess, 'contextId').writable,
    kept,
    events,
  });
}, 1));
