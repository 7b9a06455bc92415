// Publishes the page's API: a call that invokes the main process, a report channel and a callback for the main
// process's messages.
const { contextBridge, ipcRenderer } = require('kestrane');

contextBridge.exposeInMainWorld('api', {
  ping: (value) => ipcRenderer.invoke('ping', value),
  report: (record) => ipcRenderer.send('report', record),
  onTick: (callback) => ipcRenderer.on('tick', (event, value) => callback(value)),
});
