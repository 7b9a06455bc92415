// The page reports what its layout answered to the main process.
const { contextBridge, ipcRenderer } = require('kestrane');

contextBridge.exposeInMainWorld('api', { report: (channel, record) => ipcRenderer.send(channel, record) });
