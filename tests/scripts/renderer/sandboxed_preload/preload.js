// A sandboxed preload reports what its require and process give, and the frame's events in the order they come.
const kestrane = require('kestrane');
const { ipcRenderer } = kestrane;

let fsError = 'nothing thrown';
try {
  require('fs');
} catch (error) {
  fsError = error.message;
}
const events = [];
for (const name of ['loaded', 'document-start', 'document-end']) process.on(name, () => events.push(name));
process.on('exit', () => {
  events.push('exit');
  ipcRenderer.send('events', events);
});
ipcRenderer.on('uptime?', () => ipcRenderer.send('uptime', process.uptime()));
ipcRenderer.send('facts', {
  names: ['contextBridge', 'ipcRenderer', 'webFrame', 'crashReporter', 'webUtils'].filter((name) => name in kestrane),
  events: typeof require('events').EventEmitter,
  fsError,
  sandboxed: process.sandboxed,
  type: process.type,
  pid: process.pid,
  isMainFrame: process.isMainFrame,
  argv: Array.isArray(process.argv) && process.argv.includes('--type=renderer'),
});
