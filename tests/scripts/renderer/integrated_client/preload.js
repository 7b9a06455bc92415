// Reports the frame's environment: the process object's frame properties and type, the kept engine globals,
// and a timer of the script runtime that fires.
const { ipcRenderer } = require('kestrane');
const { setTimeout } = require('timers');

const events = [];
for (const name of ['loaded', 'document-start', 'document-end']) process.on(name, () => events.push(name));

const kept = ['fetch', 'Response', 'FormData', 'Request', 'Headers', 'EventSource'].map((name) => [
  name,
  `blink${name}` in globalThis,
  globalThis[`blink${name}`] === globalThis[name],
]);
// After the document's end, from a timer of this environment's own.
process.once('document-end', () => setTimeout(() => {
  ipcRenderer.send('environment', {
    url: document.URL,
    type: process.type,
    isMainFrame: process.isMainFrame,
    contextIsolated: process.contextIsolated,
    contextId: process.contextId,
    readOnly: !Object.getOwnPropertyDescriptor(process, 'contextId').writable,
    kept,
    events,
  });
}, 1));
