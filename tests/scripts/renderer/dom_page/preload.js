// The page reports to the main process; a count asked through the bridge is taken in the preload's own world,
// on the same document.
const { contextBridge, ipcRenderer } = require('kestrane');

contextBridge.exposeInMainWorld('api', {
  report: (channel, record) => ipcRenderer.send(channel, record),
  countInPreloadWorld: (selector) => document.querySelectorAll(selector).length,
});
