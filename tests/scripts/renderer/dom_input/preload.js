// Each event the page hears goes to the main process, in order.
const { contextBridge, ipcRenderer } = require('kestrane');

contextBridge.exposeInMainWorld('api', { heard: (text) => ipcRenderer.send('heard', text) });
