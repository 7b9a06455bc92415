// The page reports the media query changes it hears to the main process.
const { contextBridge, ipcRenderer } = require('kestrane');

contextBridge.exposeInMainWorld('api', { report: (channel, record) => ipcRenderer.send(channel, record) });
